/*
 * Copies a template to the output in one left-to-right pass, looking up each name found between
 * two marks in the caller's short value list.
 */
#include "support/QELTemplate.h"

#include "support/QELstr.h"

namespace {

constexpr char kOpen = '\xAB';   // «
constexpr char kClose = '\xBB';  // »

}  // namespace

std::string FillTemplate(std::string_view Template, TemplateValues Values) {
  std::string out;
  out.reserve(Template.size() + 64);
  size_t pos = 0;
  while (pos < Template.size()) {
    size_t open = Template.find(kOpen, pos);
    size_t close = open == std::string_view::npos ? open : Template.find(kClose, open + 1);
    // An opening mark with no closing one is plain text: the loop ends and the tail is copied from
    // pos.
    if (close == std::string_view::npos) break;
    out.append(Template, pos, open - pos);
    std::string_view name = Template.substr(open + 1, close - open - 1);
    bool found = false;
    // With a repeated key the first entry wins.
    for (const auto& [key, value] : Values) {
      if (key == name) {
        out.append(value);
        found = true;
        break;
      }
    }
    if (!found) throw Exception("No value for the template's placeholder " + std::string(name));
    pos = close + 1;
  }
  out.append(Template, pos, std::string_view::npos);
  return out;
}
