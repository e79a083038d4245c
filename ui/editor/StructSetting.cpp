#include "ui/editor/StructSetting.h"

void readSettings (StructSetting&)
{
    // The settings file is not read yet: every run starts from the defaults.
}

void writeSettings (const StructSetting&)
{
    // The settings file is not written yet.
}
