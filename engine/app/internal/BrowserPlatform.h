#pragma once
// The platform services as a page has them (browser build only): the browser's own idea of being
// online, and links opened in a new tab.
#include <string>

namespace sl::browser {

bool IsOnline();
// False when the browser blocked the new tab (a pop-up blocker outside a tap).
bool OpenInNewTab(const std::string& url);

}  // namespace sl::browser
