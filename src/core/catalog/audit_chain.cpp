/*
 * Computes the audit trail's hashes and checks a stored trail against them. auditEventHash is used
 * both when an event is appended and when the chain is verified, so a change to its text makes
 * existing trails fail.
 */
#include "catalog/audit_chain.h"

#include "catalog/sha256.h"

namespace hyx {

const std::string kAuditChainStart(64, '0');

std::string auditEventHash(const std::string& previousHash, const AuditEvent& e) {
    // The separator keeps field boundaries in the hash: "ab", "c" and "a", "bc" give different
    // texts.
    const char sep = '\x1f';
    std::string text = previousHash;
    text += sep;
    text += std::to_string(e.seq);
    for (const std::string& part : {e.time, e.user, e.host, e.action}) {
        text += sep;
        text += part;
    }
    for (const auto& part : {e.path, e.sha256, e.detail}) {
        text += sep;
        text += part.value_or("");
    }
    return sha256Hex(text);
}

std::optional<ChainBreak> verifyAuditChain(const std::vector<AuditEvent>& events) {
    std::string previous = kAuditChainStart;
    std::int64_t expected = 1;
    for (const AuditEvent& e : events) {
        // Numbering is checked before the hash, so a gap is named as such: after events 1 and 2,
        // event 5 yields "events 3 to 4 are missing".
        if (e.seq != expected) {
            if (e.seq > expected) {
                const std::string missing =
                    e.seq == expected + 1 ? "event " + std::to_string(expected) + " is missing"
                                          : "events " + std::to_string(expected) + " to " +
                                                std::to_string(e.seq - 1) + " are missing";
                return ChainBreak{e.seq, missing};
            }
            return ChainBreak{e.seq,
                              "it is out of order after event " + std::to_string(expected - 1)};
        }
        if (auditEventHash(previous, e) != e.hash)
            return ChainBreak{e.seq, "its content does not match its hash"};
        previous = e.hash;
        ++expected;
    }
    return std::nullopt;
}

}  // namespace hyx
