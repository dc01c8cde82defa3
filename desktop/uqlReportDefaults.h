// The check settings of the registered reports as they stand before any
// project is loaded (their defaults), and the way back to them for a project
// that starts anew.
#pragma once

#include "model/uqlClasses.h"

#include <string>
#include <vector>

class TqlReportDefaults {
public:
    // Records the flags of every check setting of Reports' settings trees,
    // and the sections of a settings file they are stored in.
    void Take(const Ref<IqlReports>& Reports);
    // Gives every recorded setting its recorded flags back.
    void Restore() const;
    // Erases those sections from File.
    void EraseSections(const Ref<IqlFileSettings>& File) const;

private:
    struct TEntry {
        Ref<IqlSetting> Setting;
        bool Project;
        bool Library;
    };
    void TakeCategory(IqlSettingsCategory& Category);

    std::vector<TEntry> FEntries;
    std::vector<std::string> FSections;
};
