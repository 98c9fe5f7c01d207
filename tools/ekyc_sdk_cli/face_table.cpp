#include "face_table.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

namespace ekyc_cli {
namespace {

std::string fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::vector<std::string> row(const nlohmann::ordered_json& r) {
  const std::string file = std::filesystem::path(r["image"].get<std::string>()).filename().string();
  if (r.contains("error")) return {file, "-", "-", "-", "-", "-", "-", "-", r["error"].get<std::string>()};
  std::string area = "-";
  if (r["inside"].size() == 1) {
    const auto& face = r["inside"][0];
    area = fixed(face["width"].get<double>() * face["height"].get<double>(), 3);
  }
  std::string top = "-";
  const auto& liveness = r["liveness"];
  if (liveness.contains("scores")) {
    const auto& scores = liveness["scores"];
    const auto best = std::max_element(scores.begin(), scores.end(), [](const auto& a, const auto& b) {
      return a.template get<double>() < b.template get<double>();
    });
    top = best.key() + " " + fixed(best->template get<double>(), 2);
  }
  return {file,
          std::to_string(r["faces"].size()),
          std::to_string(r["inside"].size()),
          area,
          r["detection"]["result"].get<std::string>(),
          fixed(r["detection"]["percent"].get<double>(), 0),
          liveness["result"].get<std::string>(),
          top,
          ""};
}

}  // namespace

std::string faceTable(const nlohmann::ordered_json& records) {
  std::vector<std::vector<std::string>> rows = {
      {"image", "faces", "inside", "area", "detection", "turn %", "liveness", "model's top class", "error"}};
  std::map<std::string, int> counts;
  for (const auto& r : records) {
    rows.push_back(row(r));
    ++counts[r.contains("error") ? std::string("unreadable") : r["liveness"]["result"].get<std::string>()];
  }
  std::vector<std::size_t> widths(rows.front().size(), 0);
  for (const auto& r : rows) {
    for (std::size_t c = 0; c < r.size(); ++c) widths[c] = std::max(widths[c], r[c].size());
  }
  std::string out;
  for (const auto& r : rows) {
    std::string line;
    for (std::size_t c = 0; c < r.size(); ++c) line += r[c] + std::string(widths[c] - r[c].size() + 2, ' ');
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  out += std::to_string(records.size()) + " images:";
  for (const auto& [result, count] : counts) out += " " + result + " " + std::to_string(count);
  return out + "\n";
}

}  // namespace ekyc_cli
