#pragma once
// An impact mark (a bullet hole, a scorch) that stays for a while, fades out and
// then goes back to the object pool. The mark's holder is the object that bears
// this behaviour; the pool takes the holder back.
#include "host/core/behaviour.hpp"

namespace dread {

class FadingImpactMark : public Behaviour {
 public:
  void onEnable() override;
  void update() override;
  // Back to the scene's pool (or just hidden when there is none).
  void ReturnToPool();

  float startFadeTime = 10.0f;  // seconds shown at full strength
  float fadeTime = 1.0f;        // seconds of fading after that
  float alpha = 1.0f;           // 1: fully shown
  float age = 0.0f;
};

}  // namespace dread
