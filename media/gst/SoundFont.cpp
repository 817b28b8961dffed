/*
 * Searches the data folders for soundfont files and, separately, judges a missing-decoder report
 * by its text and the plugin registry; the second check never looks at the folders.
 */
#include "media/gst/SoundFont.h"

#include <gst/gst.h>

#include <QDir>
#include <QStandardPaths>

namespace velmira::gst {

bool soundFontInstalled() {
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    // Where the synthesiser looks, in each data folder.
    for (const QString& folder : folders) {
        for (const char* place : {"/sounds/sf3", "/sounds/sf2", "/soundfonts"}) {
            const QDir fonts(folder + QLatin1String(place));
            // Any readable file counts, whatever its extension; a folder that does not exist lists
            // as empty.
            if (!fonts.entryList(QDir::Files | QDir::Readable).isEmpty()) {
                return true;
            }
        }
    }
    return false;
}

bool soundFontIsWhatLacks(const QString& missingDecoder) {
    if (!missingDecoder.contains(QLatin1String("midi"), Qt::CaseInsensitive)) {
        return false;
    }
    GstElementFactory* synthesiser = gst_element_factory_find("fluiddec");
    if (synthesiser) {
        gst_object_unref(synthesiser);
    }
    // The pointer is only compared with null, so its released reference does not matter.
    return synthesiser != nullptr;
}

}  // namespace velmira::gst
