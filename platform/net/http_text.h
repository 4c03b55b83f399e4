#pragma once
// Text over HTTP and the book search: the shared utility library's reads of
// outside services, used by the shell's routines and the product script
// library alike.

#include <QString>

namespace kv {

// The body of an HTTP GET as text (UTF-8); empty on any error: no
// connection, a time-out, a status of 400 or more.
QString HttpGetText(const QString& Url);

// The text value of the member Name of a JSON object text: a string
// without its quotes, a number as written, an object or array as JSON;
// empty when the member is missing. A text that is no JSON object raises
// EJSONException.
QString JsonValueOf(const QString& JsonText, const QString& Name);

// The base address of the book-search service (a setting; the start-up sets
// it from the cloud settings). The volume search is "/books/v1/volumes".
QString BookSearchBaseUrl();
void SetBookSearchBaseUrl(const QString& url);

// The books the service finds for the query, as the JSON array a dataset
// of seven text fields writes (id, title, authors, subtitle, pageCount,
// categories, language; indented by 4): id, title and subtitle filled, the
// others null. Empty for a reply of 50 characters or fewer, one that is
// not a JSON object, and one whose totalItems is 0.
QString SearchBooks(const QString& Query);

} // namespace kv
