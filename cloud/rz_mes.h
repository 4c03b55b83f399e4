#pragma once
// RzMes: the cloud library's message box. The text is shown on the
// user-interface thread; a caller on another thread waits until the box is
// closed. The box itself comes from the presenter the shell installs; until
// then the text goes to the console.

#include "cloud/cloud_context.h"

#include <QString>

namespace kv {

void RzMes(const QString& text);

// Installs the presenter of the installed cloud context (it runs on the
// user-interface thread); returns the previous one. An empty presenter
// restores the console.
TMessagePresenter SetRzMesPresenter(TMessagePresenter presenter);

} // namespace kv
