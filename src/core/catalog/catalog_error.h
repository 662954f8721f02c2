// The failures of the lab catalog; the message is the text shown to the user.
#pragma once

#include <stdexcept>
#include <string>

#include "support/error.h"

namespace hyx {

class CatalogError : public HyxError {
public:
    using HyxError::HyxError;
};

// The catalog could not be opened (or its server reached): "Cannot open the catalog LOCATION:
// REASON", the location shown without any password.
class CatalogOpenError : public CatalogError {
public:
    CatalogOpenError(const std::string& shownLocation, const std::string& reason)
        : CatalogError("Cannot open the catalog " + shownLocation + ": " + reason) {}
};

}  // namespace hyx
