#include "app/language_id.h"

#include <array>
#include <utility>

namespace pontix {

namespace {

struct LocaleLanguage {
    std::string_view locale;
    uint16_t id;
};

// The first entry of each language is its primary form, used for a bare language name or
// a territory not listed.
constexpr std::array kLocales = std::to_array<LocaleLanguage>({
    {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0c09}, {"en_CA", 0x1009}, {"en_NZ", 0x1409},
    {"en_IE", 0x1809}, {"en_ZA", 0x1c09}, {"en_IN", 0x4009}, {"de_DE", 0x0407}, {"de_CH", 0x0807},
    {"de_AT", 0x0c07}, {"de_LU", 0x1007}, {"fr_FR", 0x040c}, {"fr_BE", 0x080c}, {"fr_CA", 0x0c0c},
    {"fr_CH", 0x100c}, {"it_IT", 0x0410}, {"it_CH", 0x0810}, {"es_ES", 0x0c0a}, {"es_MX", 0x080a},
    {"es_AR", 0x2c0a}, {"pt_BR", 0x0416}, {"pt_PT", 0x0816}, {"nl_NL", 0x0413}, {"nl_BE", 0x0813},
    {"sv_SE", 0x041d}, {"da_DK", 0x0406}, {"nb_NO", 0x0414}, {"nn_NO", 0x0814}, {"fi_FI", 0x040b},
    {"is_IS", 0x040f}, {"pl_PL", 0x0415}, {"cs_CZ", 0x0405}, {"sk_SK", 0x041b}, {"hu_HU", 0x040e},
    {"ro_RO", 0x0418}, {"bg_BG", 0x0402}, {"hr_HR", 0x041a}, {"sl_SI", 0x0424}, {"et_EE", 0x0425},
    {"lv_LV", 0x0426}, {"lt_LT", 0x0427}, {"ru_RU", 0x0419}, {"uk_UA", 0x0422}, {"el_GR", 0x0408},
    {"tr_TR", 0x041f}, {"he_IL", 0x040d}, {"ar_SA", 0x0401}, {"ar_EG", 0x0c01}, {"fa_IR", 0x0429},
    {"hi_IN", 0x0439}, {"th_TH", 0x041e}, {"vi_VN", 0x042a}, {"id_ID", 0x0421}, {"ms_MY", 0x043e},
    {"ja_JP", 0x0411}, {"ko_KR", 0x0412}, {"zh_CN", 0x0804}, {"zh_TW", 0x0404}, {"zh_HK", 0x0c04},
    {"zh_SG", 0x1004}, {"zh_MO", 0x1404},
});

} // namespace

uint16_t LanguageIdFromLocale(std::string_view locale) {
    // "ll_TT.codeset@modifier": the codeset and modifier do not change the language.
    const size_t cut = locale.find_first_of(".@");
    if (cut != std::string_view::npos)
        locale = locale.substr(0, cut);
    for (const auto& entry : kLocales) {
        if (entry.locale == locale)
            return entry.id;
    }
    const std::string_view language = locale.substr(0, locale.find('_'));
    if (language.size() < 2)
        return kLanguageEnglishUs;
    for (const auto& entry : kLocales) {
        if (entry.locale.substr(0, entry.locale.find('_')) == language)
            return entry.id;
    }
    return kLanguageEnglishUs;
}

uint16_t
UserLanguageId(const std::function<std::optional<std::string>(const std::string&)>& getEnv) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (auto value = getEnv(name); value && !value->empty())
            return LanguageIdFromLocale(*value);
    }
    return kLanguageEnglishUs;
}

} // namespace pontix
