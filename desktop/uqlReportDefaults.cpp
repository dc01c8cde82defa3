/*
 * Records the project and library flags of every check setting under the registered reports, so
 * that Restore can put them back and EraseSections can clear the settings-file sections they live
 * in.
 */
#include "desktop/uqlReportDefaults.h"

#include "settings/uqlStringList.h"

#include <algorithm>

void TqlReportDefaults::Take(const Ref<IqlReports>& Reports)
{
    // Both lists are cleared first, so a second Take replaces the record. A null Reports leaves
    // the record empty.
    FEntries.clear();
    FSections.clear();
    for (int I = 0; Reports && I < Reports->GetCount(); ++I)
        if (const Ref<IqlSettings> Settings = Reports->GetItem(I)->GetSettings())
            TakeCategory(*Settings);
}

// A category's settings are stored in the section of its name, as
// "Project"+name and "Library"+name.
void TqlReportDefaults::TakeCategory(IqlSettingsCategory& Category)
{
    // A section is listed only once, and only for a category that holds settings of its own.
    if (Category.GetSettingCount() > 0 &&
        std::find(FSections.begin(), FSections.end(), Category.GetName()) == FSections.end())
        FSections.push_back(Category.GetName());
    for (int I = 0; I < Category.GetSettingCount(); ++I) {
        const Ref<IqlSetting> S = Category.GetSetting(I);
        // The flags are recorded as they stand at the time of this call.
        FEntries.push_back({S, S->GetProject(), S->GetLibrary()});
    }
    // Nested categories are walked depth-first, each with its own section.
    for (int I = 0; I < Category.GetCategoryCount(); ++I)
        TakeCategory(*Category.GetCategory(I));
}

void TqlReportDefaults::Restore() const
{
    for (const TEntry& E : FEntries) {
        E.Setting->SetProject(E.Project);
        E.Setting->SetLibrary(E.Library);
    }
}

void TqlReportDefaults::EraseSections(const Ref<IqlFileSettings>& File) const
{
    if (!File)
        return;
    // Writing a section of no lines erases it.
    const Ref<IqlStringList> None(new TqlStringList);
    for (const std::string& Section : FSections)
        File->WriteSection(Section, None);
}
