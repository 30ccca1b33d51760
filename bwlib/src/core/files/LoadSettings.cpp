/*
 * Loads the settings document and passes each child element of its root to SetConfig as a name and
 * a text; a failed load or an absent root ends it early.
 */
#include <tinyxml.h>

#include "core/files/TiXmlDocument.h"
#include "core/foundation/TBwTLS.h"
#include "core/foundation/TPlatform.h"
#include "core/foundation/THostServices.h"

namespace KS50 {

void TPlatform::LoadSettings() {
    AssignThreadIndex();
    HostEnterAssetsFolder();

    TiXmlDocument document;
    if (!document.LoadFileByName("::assets/settings.xml", TIXML_ENCODING_UTF8)) return;
    UpdateCheatMode();

    const TiXmlElement* root = document.FirstChildElement();
    if (!root) return;
    for (const TiXmlElement* setting = root->FirstChildElement(); setting;
         setting = setting->NextSiblingElement()) {
        // GetText is the first child's text only; nested elements give an empty value.
        const char* value = setting->GetText();
        // An element named volume with text 7 becomes SetConfig("volume", "7").
        SetConfig(str(setting->Value()), str(value ? value : ""));
    }
}

}  // namespace KS50
