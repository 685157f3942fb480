// The settings page (dialog template 2 of the module's resources) that shows
// where the module's program was found and lets the user correct it.
#pragma once

#include <string>

namespace xfer_external {

inline constexpr unsigned long kPathPageTemplate = 2;
inline constexpr size_t kPathLimit = 150;  // characters kept of the field

// 0 when the template cannot be loaded.
unsigned long CreatePathPage(unsigned long module, unsigned long parent, unsigned long owner,
                             const std::string& path);
// Takes the field's text (its first kPathLimit characters) into `path`;
// true when it differs. Destroys the page.
bool ClosePathPage(unsigned long page, std::string& path);

}  // namespace xfer_external
