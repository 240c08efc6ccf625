/*
 * Orders the takeover: back up and write our preferences, store the defaults before the first-run
 * check, then set the file naming from a freshly read model, so a first run's stored default
 * decides it.
 */
#include "job/PreferenceSteps.h"

#include "job/SettingsStore.h"
#include "player/WmpRegAcc.h"

int FileDetailTypeForModel(int32_t model) {
    // Any other model, such as -1 or 3, maps to 0.
    return model == 1 || model == 2 ? model : 0;
}

void TakeOverPlayerPreferences(CWmpRegAcc& regAcc, CSettingsStore& settings, int32_t installerModel,
                               int32_t installerAutoSync) {
    regAcc.OverridePreferences();
    settings.SetDefaults(installerModel, installerAutoSync);
    settings.CheckFirstRun();
    regAcc.SetFileDetailType(FileDetailTypeForModel(settings.Model(true)));
    regAcc.WritePreferences();
}

void GiveBackPlayerPreferences(CWmpRegAcc& regAcc) {
    regAcc.RestorePreferences();
}
