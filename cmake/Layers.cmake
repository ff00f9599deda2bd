# The parts of the tree: the folders each part builds from and the parts it may
# use. A part's headers may include its own folders and its PUBLIC parts; its
# sources also its PRIVATE parts. A part uses only parts listed before it in
# KC_PARTS, so no two parts use each other. CMakeLists.txt links the libraries
# from this table and tools/check_includes.cmake checks every #include against
# it, so the layering is what the build enforces, not a convention.
#
# The picture of who uses whom, and what each folder owns: docs/architecture.md.

set(KC_PARTS core ui store physics audio render services services_sim services_net headless backend
             saved sound mediation run frontend app verify server)

set(KC_PART_core_FOLDERS platform/core)
set(KC_PART_core_PUBLIC)
set(KC_PART_core_PRIVATE)

set(KC_PART_ui_FOLDERS platform/ui)
set(KC_PART_ui_PUBLIC core)
set(KC_PART_ui_PRIVATE)

set(KC_PART_store_FOLDERS platform/store)
set(KC_PART_store_PUBLIC core)
set(KC_PART_store_PRIVATE)

set(KC_PART_physics_FOLDERS platform/physics)
set(KC_PART_physics_PUBLIC core)
set(KC_PART_physics_PRIVATE)

set(KC_PART_audio_FOLDERS platform/audio)
set(KC_PART_audio_PUBLIC core)
set(KC_PART_audio_PRIVATE)

set(KC_PART_render_FOLDERS platform/render)
set(KC_PART_render_PUBLIC core ui)
set(KC_PART_render_PRIVATE)

# The providers as the game sees them (interfaces), and the simulated ones:
# the game reaches only the first.
set(KC_PART_services_FOLDERS platform/services)
set(KC_PART_services_PUBLIC core)
set(KC_PART_services_PRIVATE)

set(KC_PART_services_sim_FOLDERS platform/services/sim)
set(KC_PART_services_sim_PUBLIC core services)
set(KC_PART_services_sim_PRIVATE)

# The game-services client for the game's own server (HTTP, libcurl or the
# browser's fetch), beside the simulated one.
set(KC_PART_services_net_FOLDERS platform/services/net)
set(KC_PART_services_net_PUBLIC core services)
set(KC_PART_services_net_PRIVATE)

set(KC_PART_headless_FOLDERS platform/headless)
set(KC_PART_headless_PUBLIC core)
set(KC_PART_headless_PRIVATE ui render services store)

set(KC_PART_backend_FOLDERS platform/backend)
set(KC_PART_backend_PUBLIC core headless)
set(KC_PART_backend_PRIVATE ui render physics audio store services)

# The game's folders, each a part of its own, one way from the bottom up:
# the saved keys use nothing; the sounds and the ad mediation use the saved
# keys at most; the ride and, beside it, the home screens and shop use those
# (neither uses the other). Where a lower folder must reach up (a watched video
# continues the ride or pays the shop), it does so through an interface of its own
# (mediation/PurposeReceiver.h) that the upper folder implements.
set(KC_PART_saved_FOLDERS saved)
set(KC_PART_saved_PUBLIC)
set(KC_PART_saved_PRIVATE)

set(KC_PART_sound_FOLDERS sound)
set(KC_PART_sound_PUBLIC core audio)
set(KC_PART_sound_PRIVATE saved)

set(KC_PART_mediation_FOLDERS mediation)
set(KC_PART_mediation_PUBLIC core services)
set(KC_PART_mediation_PRIVATE)

# The ride in two folders: the rider and its run (ride/), the scrolling world
# around it (world/); they call each other, so they are one part.
set(KC_PART_run_FOLDERS run run/ride run/world)
set(KC_PART_run_PUBLIC core physics render mediation)
set(KC_PART_run_PRIVATE ui saved sound)

set(KC_PART_frontend_FOLDERS frontend)
set(KC_PART_frontend_PUBLIC core render ui mediation)
set(KC_PART_frontend_PRIVATE store saved sound)

set(KC_PART_app_FOLDERS app)
set(KC_PART_app_PUBLIC core headless backend)
set(KC_PART_app_PRIVATE ui render audio store services services_sim services_net saved sound mediation run frontend)

# The replay of rides for the server: the game's own simulation, headless, on
# the caller's thread. RideReplay.h names only standard types; its client of
# the game services is one of the providers' kind (services, services_net). The
# server may include this folder and no part behind it, so it reaches the game
# through the replay alone.
set(KC_PART_verify_FOLDERS server/verify)
set(KC_PART_verify_PUBLIC services services_net)
set(KC_PART_verify_PRIVATE core headless backend store services_sim app)

# The online services' server: a program of its own beside the game. Of the
# game it uses the replay of rides and the names of the saved keys (the
# upgrade levels and coins a replayed ride may start from).
set(KC_PART_server_FOLDERS server)
set(KC_PART_server_PUBLIC verify)
set(KC_PART_server_PRIVATE saved)
