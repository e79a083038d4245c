#include "ui/editor/StructSetting.h"

#include "engine/StoredXmlReader.h"
#include "engine/TextNumbers.h"
#include "presets/Kelvarine_Platform.h"
#include "presets/ProgramMetadata.h"

namespace
{
    // The file holds eight short elements: anything much larger or deeper is not ours,
    // and a FIFO or a huge file must not keep the editor from opening.
    constexpr StoredXmlReader::Limits settingsFileLimits { StoredXmlReader::writeBackRoom + 64 * 1024, 4, 256 };

    const juce::String rootTag { "ALLSETTINGS" }, settingTag { "SETTING" };
    const juce::Identifier idAttribute { "ID" }, valueAttribute { "Value" };

    void reportWriteFailure() { kelvarine::Platform::reportError ("Saving Settings", "Failed!"); }
}

void readSettings (StructSetting& setting)
{
    if (setting.folder.isEmpty())
        return;

    setting.setDefaults();
    const auto file = setting.getFile();
    if (! file.exists())
        return;

    const auto root = StoredXmlReader::parseFile (file, settingsFileLimits);
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase (rootTag))
        return;

    for (auto* element : root->getChildIterator())
    {
        if (! element->getTagName().equalsIgnoreCase (settingTag))
            continue;

        // Ids match exactly; a later element of the same id wins. Values are taken
        // as they are: the editor clamps the width, the pad falls back on its own.
        const auto id = element->getStringAttribute (idAttribute);
        for (int i = 0; i < kNumSettings; ++i)
            if (id == SettingDefaultsList[i].id)
            {
                setting.value[i] = parseIntSaturating (element->getStringAttribute (valueAttribute));
                break;
            }
    }
}

void writeSettings (const StructSetting& setting)
{
    if (setting.folder.isEmpty())
    {
        reportWriteFailure();
        return;
    }

    const auto file = setting.getFile();
    if (! file.exists())
        (void) file.create();   // with a missing parent folder; the write below tells whether it worked

    juce::XmlElement root (rootTag);
    for (int i = 0; i < kNumSettings; ++i)
    {
        auto* element = root.createNewChildElement (settingTag);
        element->setAttribute (idAttribute, SettingDefaultsList[i].id);
        element->setAttribute (valueAttribute, setting.value[i]);
        element->addTextElement (SettingDefaultsList[i].name);
    }

    if (! kelvarine::PresetText::writeXmlFile (root, file))
        reportWriteFailure();
}
