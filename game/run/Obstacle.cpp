#include "game/run/Obstacle.h"

// Obstacle is plain scene-set data; the generation in GameManager reads it.
