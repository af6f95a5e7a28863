#pragma once
// The one failure the XML reader and writer raise. A reading error names the
// document (when the caller gave it a name) and the line it was found on.

#include <stdexcept>
#include <string>

namespace engine {

class XmlError : public std::runtime_error {
 public:
  // `line` is 0 when there is no line to name (a writing error).
  XmlError(const std::string& source_, int line_, const std::string& detail_)
      : std::runtime_error(Compose(source_, line_, detail_)), source(source_), line(line_), detail(detail_) {}

  const std::string& Source() const { return source; }
  int Line() const { return line; }
  // The message without the document name and line.
  const std::string& Detail() const { return detail; }

 private:
  static std::string Compose(const std::string& source_, int line_, const std::string& detail_) {
    std::string text = source_;
    if (line_ > 0) {
      if (!text.empty()) text += ", ";
      text += "line " + std::to_string(line_);
    }
    if (!text.empty()) text += ": ";
    return text + detail_;
  }

  std::string source;
  int line;
  std::string detail;
};

}  // namespace engine
