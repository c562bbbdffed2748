#pragma once

// The remaining requests and their answers: REQ_SIGNAL, REQ_EXTRA_XML (codes 57 and 64),
// REQ_ERROR_TEXTS and RSP_ERROR_TEXTS.

#include "protocol/peer_mode.h"
#include "protocol/remote_command_set.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pontix {

struct SignalRequest {
    std::int8_t m_value = 0; // posted to the main frame as window message 4032
    bool operator==(const SignalRequest&) const = default;
};

struct ExtraXmlRequest {
    std::uint8_t m_code = kReqExtraXml; // kReqExtraXml or kReqExtraXmlAlternate
    std::string m_xml{};                // ANSI, at most kMaxExtraXmlBytes
    bool operator==(const ExtraXmlRequest&) const = default;
};

struct ErrorTextsRequest {
    std::vector<std::uint32_t> m_errors{};
    bool operator==(const ErrorTextsRequest&) const = default;
};

struct ErrorText {
    std::uint32_t m_error = 0;
    std::u16string m_text{};
    bool operator==(const ErrorText&) const = default;
};

struct ErrorTextsAnswer {
    std::vector<ErrorText> m_entries{}; // codes without a text are left out
    bool operator==(const ErrorTextsAnswer&) const = default;
};

Bytes BuildSignalRequest(const SignalRequest& request);
std::optional<SignalRequest> ParseSignalRequest(ByteView message);

// Nothing for a text above kMaxExtraXmlBytes, which the receiver ignores: the parser gives
// nothing for it either.
std::optional<Bytes> BuildExtraXmlRequest(const ExtraXmlRequest& request);
std::optional<ExtraXmlRequest> ParseExtraXmlRequest(ByteView message,
                                                    PeerMode mode = PeerMode::Windows);

Bytes BuildErrorTextsRequest(const ErrorTextsRequest& request);
std::optional<ErrorTextsRequest> ParseErrorTextsRequest(ByteView message,
                                                        PeerMode mode = PeerMode::Windows);

Bytes BuildErrorTextsAnswer(const ErrorTextsAnswer& answer);
std::optional<ErrorTextsAnswer> ParseErrorTextsAnswer(ByteView message,
                                                      PeerMode mode = PeerMode::Windows);

} // namespace pontix
