// Whether the help viewer lays a document out in a moment. Its layout time grows with the
// depth of nested elements (for tables it doubles with each level) and with the cells of a
// table times the tables around it; a document beyond these limits would hold the game's one
// thread for seconds or minutes, so it is refused before the viewer sees it.
#pragma once
#include <QString>

namespace v2::window {

constexpr int HELP_MAX_NESTING = 64;        // elements open inside each other
constexpr long HELP_MAX_TABLE_WORK = 6000;  // table cells, each weighing double for every table around its own

// open_help: nullptr when the document can be shown, else why not (one plain phrase).
const char* help_too_complex(const QString& html);

}  // namespace v2::window
