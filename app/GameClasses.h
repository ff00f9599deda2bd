// Registers every class of the game (ride, front end, sound, services) so that
// scene files can name them.
#pragma once

namespace eng {
class Registry;
}

void register_game_classes(eng::Registry& registry);
