// The hash chain of the audit trail: every event's hash covers the hash of the event before,
// so changing, removing or reordering an event breaks the chain from there on.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog_records.h"

namespace hyx {

// The hash before the first event: 64 zeros.
extern const std::string kAuditChainStart;

// Lower-case hex SHA-256 of the UTF-8 texts [previous hash, seq in decimal, time, user, host,
// action, path, sha256, detail] joined by the byte 0x1F, a missing value as the empty text.
std::string auditEventHash(const std::string& previousHash, const AuditEvent& event);

struct ChainBreak {
    std::int64_t seq = 0;  // the first event at which the chain no longer holds
    std::string reason;
};

// Checks events in stored order (ascending seq): numbered 1, 2, 3... without gaps, each hash
// as recomputed. Empty when the chain holds.
std::optional<ChainBreak> verifyAuditChain(const std::vector<AuditEvent>& events);

}  // namespace hyx
