#pragma once
// The thread record form as a PDF: the caption of its "LblBrowse" as the
// header, "Thread Footer" as the footer, and one line per visible input
// in component order (an edit's prompt, two blanks and its text; a memo's
// text). The file is AppFilesPath + Name + ".pdf", replaced when present,
// and opened with its default program (TShellOpen::Open).
//
// Text that does not fit on a page goes on to the next. A Name that is
// empty, holds "/" or "\", or is ".." (it would leave the project folder)
// is refused with "Invalid file name: <Name>".

#include <QString>

namespace kv {

class TComponent;

// Writes the PDF and returns its path (without opening it).
QString WriteThreadPdf(TComponent* Form, const QString& Name);
void ExportThreadToPdf(TComponent* Form, const QString& Name);

} // namespace kv
