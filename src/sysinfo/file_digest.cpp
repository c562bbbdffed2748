#include "sysinfo/file_digest.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <openssl/evp.h>

namespace pontix {

std::string Sha256DigestText(const std::string& nativePath) {
    std::ifstream file(nativePath, std::ios::binary);
    if (!file)
        return {};
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return {};
    char piece[16000];
    while (file) {
        file.read(piece, sizeof(piece));
        const std::streamsize got = file.gcount();
        if (got > 0 && EVP_DigestUpdate(context.get(), piece, static_cast<std::size_t>(got)) != 1)
            return {};
    }
    if (file.bad())
        return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return {};
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        char pair[4];
        std::snprintf(pair, sizeof(pair), "%02x ", digest[i]);
        text += pair;
    }
    return text;
}

} // namespace pontix
