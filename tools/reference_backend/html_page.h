#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ekyc::backend {

std::string escapeHtml(std::string_view text);

// A plain Vietnamese page: a title, then sections of label/value rows (values are escaped).
struct HtmlSection {
  std::string heading;
  std::vector<std::pair<std::string, std::string>> rows;
};
std::string htmlPage(const std::string& title, const std::vector<HtmlSection>& sections,
                     const std::string& footerHtml = "");

}  // namespace ekyc::backend
