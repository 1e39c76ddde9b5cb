/*
 * Stamps events with the clock last given to setClock, passes them at once to the sinks in the
 * order these were added, and turns events and numbers into text. Log lines are also kept in
 * memory, whether or not a sink is attached.
 */
#include "host/core/timeline.hpp"

#include <charconv>
#include <cmath>

namespace dread {

std::string formatNumber(double v) {
  if (std::isnan(v)) return "nan";
  // Also catches -0.0, which to_chars would write as "-0".
  if (v == 0.0) return "0";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string formatFloat(float v) {
  if (std::isnan(v)) return "nan";
  if (v == 0.0f) return "0";
  char buf[64];
  // The float overload keeps 0.1f as "0.1"; widened to double it would come out as
  // 0.10000000149011612.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string formatVec(glm::vec2 v) { return "[" + formatFloat(v.x) + ", " + formatFloat(v.y) + "]"; }
std::string formatVec(glm::vec3 v) {
  return "[" + formatFloat(v.x) + ", " + formatFloat(v.y) + ", " + formatFloat(v.z) + "]";
}

void Timeline::emit(std::string kind, std::string subject, std::string detail, nlohmann::json data) {
  if (sinks_.empty()) return;
  TimelineEvent e{time_, frame_, std::move(kind), std::move(subject), std::move(detail), std::move(data)};
  for (auto& s : sinks_) s(e);
}

void Timeline::log(std::string line, bool warning) {
  log_.push_back(line);
  // At 100001 lines the oldest 50000 go and 50001 stay, so the costly shift of the remaining lines
  // happens rarely.
  if (log_.size() > 100000) log_.erase(log_.begin(), log_.begin() + 50000);  // bounded in long runs
  emit(warning ? "warning" : "log", "", std::move(line));
}

std::string Timeline::formatLine(const TimelineEvent& e) {
  char head[64];
  std::snprintf(head, sizeof head, "%9.3f %6lld  %-9s", e.time, static_cast<long long>(e.frame), e.kind.c_str());
  std::string line = head;
  if (!e.subject.empty()) line += " " + e.subject;
  if (!e.detail.empty()) line += (e.subject.empty() ? " " : "  ") + e.detail;
  return line;
}

std::string Timeline::formatJson(const TimelineEvent& e) {
  nlohmann::json j;
  // Rounds to microseconds, so 0.12345678 is written as 0.123457.
  j["t"] = std::round(e.time * 1e6) / 1e6;
  j["frame"] = e.frame;
  j["kind"] = e.kind;
  if (!e.subject.empty()) j["subject"] = e.subject;
  if (!e.detail.empty()) j["detail"] = e.detail;
  if (!e.data.is_null()) j["value"] = e.data;
  // Texts come from content and the game; one that is not UTF-8 is written with
  // replacement characters rather than ending the run.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace dread
