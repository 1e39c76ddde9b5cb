#pragma once
// A service that takes part in the frame after the timed sequences (animators
// advance their clips and fire their events; sources end their one-shots).
// It enlists with the run when it wakes and leaves when it goes.
namespace dread {

struct FrameParticipant {
  virtual ~FrameParticipant() = default;
  virtual void afterSequences() {}
};

}  // namespace dread
