#pragma once

#include <webkit2/webkit2.h>

#include <map>
#include <string>

namespace quilmora {

// The user scripts that run before the page's own: link interception and the stored documents.
// Rebuilt after each stored write, so a reload sees the latest texts. Main thread only.
class PageContent {
public:
    PageContent(WebKitUserContentManager* scripts, std::map<std::string, std::string> stored);

    void remember_stored(const std::string& key, const std::string& text);

private:
    void install();

    WebKitUserContentManager* scripts_;
    std::map<std::string, std::string> stored_;
};

}  // namespace quilmora
