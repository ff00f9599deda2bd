// Registers the ride's run state, rider controls, distance counter and bars
// (Coin_Genrator, Hanuman_jump, hanumn_run, major_distance, progressbar,
// Continuefromhereprogressbar) so that scene files can name them.
#pragma once

namespace eng {
class Registry;
}

void register_ride_classes(eng::Registry& registry);
