#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "storage/stored_documents.h"

namespace quilmora {

// The user scripts that run before the page's own: link interception, the stored documents and
// what was set aside at start. Rebuilt after each stored write, so a reload sees the latest
// texts. Main thread only.
class PageContent {
public:
    PageContent(WebKitUserContentManager* scripts, LoadedDocuments stored);

    void remember_stored(const std::string& key, const std::string& text);

private:
    void install();

    WebKitUserContentManager* scripts_;
    LoadedDocuments stored_;
};

}  // namespace quilmora
