#include "html_page.h"

namespace ekyc::backend {

std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string htmlPage(const std::string& title, const std::vector<HtmlSection>& sections,
                     const std::string& footerHtml) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"vi\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>" +
      escapeHtml(title) +
      "</title><style>body{font-family:sans-serif;margin:16px;color:#222}h1{font-size:20px}"
      "h2{font-size:16px;margin-top:20px}table{border-collapse:collapse;width:100%}"
      "td{border-bottom:1px solid #ddd;padding:6px 4px;vertical-align:top}td:first-child{color:#555;width:40%}"
      "</style></head><body><h1>" +
      escapeHtml(title) + "</h1>\n";
  for (const auto& section : sections) {
    html += "<h2>" + escapeHtml(section.heading) + "</h2>\n<table>\n";
    for (const auto& [label, value] : section.rows) {
      html += "<tr><td>" + escapeHtml(label) + "</td><td>" + escapeHtml(value) + "</td></tr>\n";
    }
    html += "</table>\n";
  }
  return html + footerHtml + "</body></html>\n";
}

}  // namespace ekyc::backend
