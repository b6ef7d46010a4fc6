// The sizing step of a download queue's file: what its server says of its size before any
// body comes. A HEAD first, then, for a server that refuses HEAD or gives no length, a GET of
// its first byte (queue_size.h judges both answers). Each goes through the transport with
// the download's redirect rules (at most kMaxRedirects, never from https to less) and the
// author's headers on the URL's own origin; nobody is asked for credentials, and nothing is
// written. Sizing never fails a file: whatever goes wrong leaves its size unknown.
#ifndef INSTALLHELPER_QUEUE_SIZING_H
#define INSTALLHELPER_QUEUE_SIZING_H

#include "queue_size.h"
#include "transport.h"

#include <string>

// transport: opened (OpenSession) and idle; left with no request or connection open.
// url: the file's URL in its request's form; headerLines: the author's request header
// lines, each ended by CR LF.
SizeVerdict SizeQueueFile(CTransport& transport, const std::string& url, const std::string& headerLines);

#endif
