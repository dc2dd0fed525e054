#include "shell/page_content.h"

#include "shell/page_scripts.h"

namespace quilmora {

namespace {

void add_document_start_script(WebKitUserContentManager* scripts, const std::string& source) {
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(scripts, script);
    webkit_user_script_unref(script);
}

}  // namespace

PageContent::PageContent(WebKitUserContentManager* scripts, LoadedDocuments stored)
    : scripts_(scripts), stored_(std::move(stored)) {
    install();
}

void PageContent::remember_stored(const std::string& key, const std::string& text) {
    stored_.texts[key] = text;
    install();
}

void PageContent::install() {
    webkit_user_content_manager_remove_all_scripts(scripts_);
    add_document_start_script(scripts_, std::string(link_interception_script()));
    add_document_start_script(scripts_, stored_documents_script(stored_));
}

}  // namespace quilmora
