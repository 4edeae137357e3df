#include "second/window/help_check.h"

#include <algorithm>
#include <vector>

namespace v2::window {

namespace {

// Elements that hold no content, or that the next one of their kind (or their parent's end)
// closes: neither nests however often it stands unclosed.
bool nests(const QString& name) {
  static const char* const flat[] = {"area", "base",  "br",     "col",   "embed", "hr",    "img",    "input",   "link",
                                     "meta", "param", "source", "track", "wbr",   "p",     "li",     "dt",      "dd",
                                     "tr",   "td",    "th",     "thead", "tbody", "tfoot", "option", "!doctype"};
  for (const char* f : flat)
    if (name == QLatin1String(f)) return false;
  return true;
}

}  // namespace

const char* help_too_complex(const QString& html) {
  std::vector<QString> open;  // the nesting elements open, outermost first
  int tables = 0;             // of which tables
  long work = 0;
  const int n = int(html.size());
  for (int i = 0; i < n; ++i) {
    if (html[i] != '<') continue;
    if (html.mid(i, 4) == QLatin1String("<!--")) {
      const int end = int(html.indexOf(QLatin1String("-->"), i + 4));
      if (end < 0) break;
      i = end + 2;
      continue;
    }
    int j = i + 1;
    const bool closing = j < n && html[j] == '/';
    if (closing) ++j;
    const int name_start = j;
    while (j < n && (html[j].isLetterOrNumber() || html[j] == '!')) ++j;
    const QString name = html.mid(name_start, j - name_start).toLower();
    // The end of the tag: a '>' outside quoted attribute values.
    QChar quote;
    for (; j < n; ++j) {
      if (!quote.isNull()) {
        if (html[j] == quote) quote = QChar();
      } else if (html[j] == '"' || html[j] == '\'') {
        quote = html[j];
      } else if (html[j] == '>') {
        break;
      }
    }
    const bool self_closed = j > 0 && j < n && html[j - 1] == '/';
    i = j;
    if (name.isEmpty()) continue;
    if (closing) {
      // Closes the innermost open element of that name and everything inside it.
      const auto at = std::find(open.rbegin(), open.rend(), name);
      if (at == open.rend()) continue;
      const size_t keep = size_t(open.rend() - at) - 1;
      tables -= int(std::count(open.begin() + long(keep), open.end(), QStringLiteral("table")));
      open.resize(keep);
      continue;
    }
    if (name == QLatin1String("td") || name == QLatin1String("th") || name == QLatin1String("table")) {
      work += 1L << std::clamp(tables - 1, 0, 30);
      if (work > HELP_MAX_TABLE_WORK) return "its tables hold too many cells inside each other to be shown";
    }
    if (self_closed || !nests(name)) continue;
    open.push_back(name);
    if (name == QLatin1String("table")) ++tables;
    if (int(open.size()) > HELP_MAX_NESTING) return "its elements are nested too deeply to be shown";
  }
  return nullptr;
}

}  // namespace v2::window
