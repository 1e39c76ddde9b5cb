#pragma once
// The record of a run: every event that a person or a scenario would want to see
// (scene loads, activations, texts, sounds, log lines, store writes, checks),
// stamped with simulated time and frame. Sinks print it as readable lines or as
// JSON Lines. With no sink attached, emitting costs a branch.
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

namespace dread {

struct TimelineEvent {
  double time = 0.0;  // simulated unscaled seconds since the run began
  int64_t frame = 0;
  std::string kind;     // "scene", "active", "text", "sound", "log", "warning", "store", "expect", ...
  std::string subject;  // object path, key, scene name
  std::string detail;   // readable rest of the line
  nlohmann::json data;  // the same, for the trace
};

class Timeline {
 public:
  using Sink = std::function<void(const TimelineEvent&)>;
  bool enabled() const { return !sinks_.empty(); }
  void addSink(Sink s) { sinks_.push_back(std::move(s)); }
  void clearSinks() { sinks_.clear(); }
  void setClock(double time, int64_t frame) {
    time_ = time;
    frame_ = frame;
  }
  void emit(std::string kind, std::string subject, std::string detail, nlohmann::json data = nullptr);

  // Debug log lines are kept too, so that scenarios can look for them.
  const std::vector<std::string>& logSince() const { return log_; }
  void clearLog() { log_.clear(); }
  void log(std::string line, bool warning);

  static std::string formatLine(const TimelineEvent& e);
  static std::string formatJson(const TimelineEvent& e);

 private:
  std::vector<Sink> sinks_;
  std::vector<std::string> log_;
  double time_ = 0.0;
  int64_t frame_ = 0;
};

// Plain number text that is the same on every machine: shortest round-trip form.
std::string formatNumber(double v);
std::string formatFloat(float v);
// "[x, y]" and "[x, y, z]", each number as formatFloat writes it.
std::string formatVec(glm::vec2 v);
std::string formatVec(glm::vec3 v);

}  // namespace dread
