/*
 * Turns the arguments of resource templates into numbers. TemplateNumber returns a numeric
 * argument as it is and splits a word at each '|', trying every part as a C number first and then
 * in the table of names, and joins the values by or. A part that is neither adds nothing and goes
 * to ReportUnknown, which remembers the names already printed.
 */
#include "window/resource_names.h"

#include "window/container.h"
#include "window/messages.h"
#include "window/slider.h"
#include "window/styles.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace winlib {
namespace {

// Built on the first call and constant afterwards. The values come from the headers' constants, so
// a changed constant needs no edit here, but a new name must be added or templates using it get 0
// for it.
const std::map<std::string, long>& Names() {
    static const std::map<std::string, long> names{
        {"WS_VISIBLE", WS_VISIBLE},
        {"WS_DISABLED", WS_DISABLED},
        {"WS_CLIPCHILDREN", WS_CLIPCHILDREN},
        {"WS_CLIPSIBLINGS", WS_CLIPSIBLINGS},
        {"WS_PARENTCLIP", WS_PARENTCLIP},
        {"WS_GROUP", WS_GROUP},
        {"WS_TABSTOP", WS_TABSTOP},
        {"BS_PUSHBUTTON", BS_PUSHBUTTON},
        {"BS_CHECKBOX", BS_CHECKBOX},
        {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX},
        {"BS_RADIOBUTTON", BS_RADIOBUTTON},
        {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON},
        {"BS_BITMAP", BS_BITMAP},
        {"BS_DEFAULT", BS_DEFAULT},
        {"BS_NOPOINTERFOCUS", BS_NOPOINTERFOCUS},
        {"SS_TEXT", SS_TEXT},
        {"SS_GROUPBOX", SS_GROUPBOX},
        {"DT_LEFT", DT_LEFT},
        {"DT_CENTER", DT_CENTER},
        {"DT_RIGHT", DT_RIGHT},
        {"DT_TOP", DT_TOP},
        {"DT_VCENTER", DT_VCENTER},
        {"DT_WORDBREAK", DT_WORDBREAK},
        {"DT_BOTTOM", DT_BOTTOM},
        {"ES_LEFT", ES_LEFT},
        {"ES_CENTER", ES_CENTER},
        {"ES_RIGHT", ES_RIGHT},
        {"ES_READONLY", ES_READONLY},
        {"ES_UNREADABLE", ES_UNREADABLE},
        {"LS_MULTIPLESEL", LS_MULTIPLESEL},
        {"LS_NOADJUSTPOS", LS_NOADJUSTPOS},
        {"LS_HORZSCROLL", LS_HORZSCROLL},
        {"LS_EXTENDEDSEL", LS_EXTENDEDSEL},
        {"CCS_EXTENDSEL", CCS_EXTENDSEL},
        {"CCS_MULTIPLESEL", CCS_MULTIPLESEL},
        {"CCS_SINGLESEL", CCS_SINGLESEL},
        {"CCS_READONLY", CCS_READONLY},
        {"SLS_OWNERDRAW", SLS_OWNERDRAW},
        {"SLS_READONLY", SLS_READONLY},
        {"SLS_RIBBONSTRIP", SLS_RIBBONSTRIP},
        {"FCF_TITLEBAR", FCF_TITLEBAR},
        {"FCF_SYSMENU", FCF_SYSMENU},
        {"FCF_DLGBORDER", FCF_DLGBORDER},
        {"FCF_SIZEBORDER", FCF_SIZEBORDER},
        {"MIS_TEXT", MIS_TEXT},
        {"MIS_SUBMENU", MIS_SUBMENU},
        {"MIS_SEPARATOR", MIS_SEPARATOR},
        {"MIS_BREAK", MIS_BREAK},
        {"MIA_CHECKED", MIA_CHECKED},
        {"MIA_DISABLED", MIA_DISABLED},
        {"AF_CHAR", AF_CHAR},
        {"AF_VIRTUALKEY", AF_VIRTUALKEY},
        {"AF_SCANCODE", AF_SCANCODE},
        {"AF_SHIFT", AF_SHIFT},
        {"AF_CONTROL", AF_CONTROL},
        {"AF_ALT", AF_ALT},
        {"DID_OK", DID_OK},
        {"DID_CANCEL", DID_CANCEL},
    };
    return names;
}

void ReportUnknown(const std::string& name) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    // The lock covers the set and the printing, so two threads meeting the same unknown name still
    // print it once.
    std::lock_guard lock(mutex);
    if (reported.insert(name).second)
        std::fprintf(stderr, "window template: unknown name %s counts as 0\n", name.c_str());
}

}  // namespace

long TemplateNumber(const corelib::ResourceItem& item, unsigned index, long fallback) {
    if (index >= item.ArgCount()) return fallback;
    if (item.IsNumber(index)) return item.Number(index);
    const char* word = item.Text(index);
    // The fallback stands for a missing argument or one without text; a word made of unknown names
    // gives 0 instead.
    if (word == nullptr) return fallback;
    long value = 0;
    std::string text = word;
    std::size_t start = 0;
    // With <= an empty last part is visited too: for "A|" start becomes 2, the text's size, where
    // substr still gives an empty string.
    while (start <= text.size()) {
        std::size_t bar = text.find('|', start);
        std::string part = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        char* end = nullptr;
        // Base 0 reads "0x10" as 16, "010" as 8 and "10" as 10.
        long number = std::strtol(part.c_str(), &end, 0);
        // The number must fill the whole part, so "12AB" is looked up as a name. The empty test is
        // needed because strtol also stops at the terminator there.
        if (!part.empty() && end != nullptr && *end == '\0') {
            value |= number;
        } else if (auto found = Names().find(part); found != Names().end()) {
            // Or instead of a sum keeps repeats harmless: "AF_SHIFT|AF_SHIFT" stays 0x0008.
            value |= found->second;
        } else {
            ReportUnknown(part);
        }
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return value;
}

}  // namespace winlib
