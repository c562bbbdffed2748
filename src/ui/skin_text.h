#pragma once

// A dialog's text by its key in the string table, with the language file's override.
#include "app/language_texts.h"

#include <QString>

namespace pontix::ui {

inline QString DialogText(LanguageTexts& texts, const char* key, uint32_t id = 0) {
    return QString::fromStdString(texts.LoadText(key, id));
}

} // namespace pontix::ui
