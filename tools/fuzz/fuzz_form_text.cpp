// Reads arbitrary text as form text. A text the parser takes must print and
// parse back to the same document, and reading it into a live form (the
// real controls, offscreen) must end in an ordinary error at worst, never a
// crash, a hang or a leak.

#include "platform/rtl/form_text_parser.h"
#include "platform/rtl/form_text_printer.h"
#include "platform/rtl/form_text_reader.h"
#include "platform/rtl/form_text_writer.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace kv;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(*argc, *argv);
    Application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 20000) return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TFormTextObject doc;
    try {
        doc = ParseFormText(text);
    } catch (const EReadError&) {
        return 0;
    }
    const QString printed = PrintFormText(doc);
    const TFormTextObject again = ParseFormText(printed); // what the printer writes always parses
    if (!(again == doc) || PrintFormText(again) != printed) __builtin_trap();

    auto* form = new TForm(nullptr, 0);
    form->AfterConstruction();
    try {
        TFormTextReader reader;
        reader.ReadRootComponent(doc, form);
        WriteFormText(form);
    } catch (const Exception&) {
    }
    TObject::Free(form);
    // Qt objects released later (timers) go now: no event loop runs here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
