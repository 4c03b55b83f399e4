#pragma once
// The launch address: the client may be started with an address of the
// product's scheme, for example
//
//   kavrena://open?project=D1A2B3C4-0000-4000-8000-000000000011
//
// whose "project" query parameter selects the project to open at start.

#include <QString>
#include <QStringList>
#include <QUrl>

namespace kv {

// The value of the first query parameter of the address named AName (ASCII
// letter case aside); empty when there is none.
QString GetUriParam(const QUrl& AUri, const QString& AName);
// The project of the first argument that starts with "kavrena://" (letter
// case aside); empty when no argument does. AArguments leave out the
// program path.
QString GetLaunchProjectGuid(const QStringList& AArguments);
// The same over the process's own arguments.
QString GetLaunchProjectGuid();

} // namespace kv
