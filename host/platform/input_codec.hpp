#pragma once
// Key fields of behaviours (an activation key, a save key): written in scene
// files by the key's name ("M", "Escape"). The codec is in input_codec.cpp.
#include "host/core/registry.hpp"
#include "host/platform/input.hpp"

DREAD_CODEC(dread::KeyCode);
