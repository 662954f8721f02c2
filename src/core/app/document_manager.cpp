#include "app/document_manager.h"

#include <algorithm>

#include "model/series_builder.h"
#include "model/test_document.h"

namespace hyx::app {

ValuePtr DocumentManager::document(const std::string& key) const {
    auto it = openFiles_.find(key);
    return it == openFiles_.end() ? nullptr : it->second;
}

void DocumentManager::put(const std::string& key, ValuePtr doc) {
    openFiles_[key] = std::move(doc);
}

void DocumentManager::remove(const std::string& key) {
    openFiles_.erase(key);
}

bool DocumentManager::hasCurrent() const {
    return currentOpen_ && !currentOpen_->empty() && openFiles_.count(*currentOpen_);
}

ValuePtr DocumentManager::current() const {
    if (!hasCurrent()) return nullptr;
    return openFiles_.at(*currentOpen_);
}

std::vector<std::string> DocumentManager::sortedKeys() const {
    std::vector<std::string> keys;
    for (const auto& [k, v] : openFiles_) keys.push_back(k);
    return keys;
}

std::optional<std::string> DocumentManager::getOpenName() const {
    if (!hasCurrent()) return std::nullopt;
    const auto& doc = *current();
    std::string name = doc.kind() == Kind::Map ? getDocText(doc, "name") : std::string();
    if (!name.empty()) return name;
    std::string file = *currentOpen_;
    auto slash = file.find_last_of("\\/");
    if (slash != std::string::npos) file = file.substr(slash + 1);
    return file.substr(0, file.find('.'));
}

std::optional<std::string> DocumentManager::getOpenFullName() const {
    if (!hasCurrent()) return std::nullopt;
    return currentOpen_;
}

bool DocumentManager::open(const std::string& fname, const std::optional<std::string>& override) {
    ValuePtr doc = readTestFile(fname);
    setDirty(*doc, false);
    bool preBeta = (!doc->has(key::firmware) || !doc->has(key::software)) && !isIsothermPath(fname);
    std::string k = override ? *override : fname;
    openFiles_[k] = doc;
    currentOpen_ = k;
    return preBeta;
}

bool DocumentManager::save(const std::string& fname, const WriteOptions& options) {
    ValuePtr doc = current();
    if (!doc) throw DocumentError("There is no document to save.");
    writeTestFile(fname, doc, options);
    setDirty(*doc, false);
    std::string oldKey = *currentOpen_;
    if (fname == oldKey || (!backupFile_.empty() && std::filesystem::path(fname) == backupFile_))
        return false;
    openFiles_.erase(oldKey);
    openFiles_[fname] = doc;
    if (currentConnected_ && *currentConnected_ == oldKey) currentConnected_ = fname;
    currentOpen_ = fname;
    return true;
}

void DocumentManager::writeDocument(const std::string& key, const WriteOptions& options) {
    auto it = openFiles_.find(key);
    if (it == openFiles_.end()) throw DocumentError("Cannot find test file name: " + key);
    writeTestFile(key, it->second, options);
    setDirty(*it->second, false);
}

void DocumentManager::closeCurrent() {
    if (hasCurrent()) openFiles_.erase(*currentOpen_);
    currentOpen_ = openFiles_.empty() ? std::string() : openFiles_.begin()->first;
}

void DocumentManager::closeOthers(const std::string& key) {
    auto it = openFiles_.find(key);
    if (it == openFiles_.end()) throw DocumentError("Cannot find test file name: " + key);
    ValuePtr keep = it->second;
    openFiles_.clear();
    openFiles_[key] = keep;
    currentOpen_ = key;
}

void DocumentManager::closeAll() {
    openFiles_.clear();
    currentOpen_ = std::string();
}

bool DocumentManager::step(int direction) {
    if (openFiles_.empty()) return false;
    auto keys = sortedKeys();
    auto it = currentOpen_ ? std::find(keys.begin(), keys.end(), *currentOpen_) : keys.end();
    long n = static_cast<long>(keys.size());
    // An unknown current key steps from before the first entry.
    long pos = it == keys.end() ? (direction > 0 ? -1 : 0) : it - keys.begin();
    pos = ((pos + direction) % n + n) % n;
    currentOpen_ = keys[static_cast<std::size_t>(pos)];
    return true;
}

bool DocumentManager::select(const std::string& key) {
    if (!openFiles_.count(key)) return false;
    currentOpen_ = key;
    return true;
}

std::vector<std::string> DocumentManager::dirtyKeys() const {
    std::vector<std::string> out;
    auto dirty = [](const ValuePtr& d) { return d && d->kind() == Kind::Map && isDirty(*d); };
    if (hasCurrent() && dirty(current())) out.push_back(*currentOpen_);
    for (const auto& [k, d] : openFiles_)
        if (dirty(d) && !(hasCurrent() && k == *currentOpen_)) out.push_back(k);
    return out;
}

bool DocumentManager::hasViewableData() const {
    ValuePtr doc = current();
    if (!doc || doc->kind() != Kind::Map) return false;
    auto data = doc->get(key::data);
    return data && data->isSequence() && !data->items().empty();
}

bool DocumentManager::hasStages() const {
    ValuePtr doc = current();
    if (!doc || doc->kind() != Kind::Map) return false;
    auto stages = doc->get(key::stages);
    return stages && stages->isSequence() && !stages->items().empty();
}

}  // namespace hyx::app
