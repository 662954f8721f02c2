#include "app/document_manager.h"

#include <algorithm>

#include "model/series_builder.h"
#include "model/test_document.h"

namespace hyx::app {

bool DocumentManager::hasCurrent() const {
    return currentOpen && !currentOpen->empty() && openFiles.count(*currentOpen);
}

ValuePtr DocumentManager::current() const {
    if (!hasCurrent()) return nullptr;
    return openFiles.at(*currentOpen);
}

std::vector<std::string> DocumentManager::sortedKeys() const {
    std::vector<std::string> keys;
    for (const auto& [k, v] : openFiles) keys.push_back(k);
    return keys;
}

std::optional<std::string> DocumentManager::getOpenName() const {
    if (!hasCurrent()) return std::nullopt;
    const auto& doc = *current();
    std::string name = doc.kind() == Kind::Map ? getDocText(doc, "name") : std::string();
    if (!name.empty()) return name;
    std::string file = *currentOpen;
    auto slash = file.find_last_of("\\/");
    if (slash != std::string::npos) file = file.substr(slash + 1);
    return file.substr(0, file.find('.'));
}

std::optional<std::string> DocumentManager::getOpenFullName() const {
    if (!hasCurrent()) return std::nullopt;
    return currentOpen;
}

bool DocumentManager::open(const std::string& fname, const std::optional<std::string>& override) {
    ValuePtr doc = readTestFile(fname);
    setDirty(*doc, false);
    bool preBeta = (!doc->has(key::firmware) || !doc->has(key::software)) && !isIsothermPath(fname);
    std::string k = override ? *override : fname;
    openFiles[k] = doc;
    currentOpen = k;
    return preBeta;
}

bool DocumentManager::save(const std::string& fname, const WriteOptions& options) {
    ValuePtr doc = current();
    if (!doc) throw DocumentError("There is no document to save.");
    writeTestFile(fname, doc, options);
    setDirty(*doc, false);
    std::string oldKey = *currentOpen;
    if (fname == oldKey || (!backupPath.empty() && std::filesystem::path(fname) == backupPath))
        return false;
    openFiles.erase(oldKey);
    openFiles[fname] = doc;
    if (currentConnected && *currentConnected == oldKey) currentConnected = fname;
    currentOpen = fname;
    return true;
}

void DocumentManager::writeDocument(const std::string& key, const WriteOptions& options) {
    auto it = openFiles.find(key);
    if (it == openFiles.end()) throw DocumentError("Cannot find test file name: " + key);
    writeTestFile(key, it->second, options);
    setDirty(*it->second, false);
}

void DocumentManager::closeCurrent() {
    if (hasCurrent()) openFiles.erase(*currentOpen);
    currentOpen = openFiles.empty() ? std::string() : openFiles.begin()->first;
}

void DocumentManager::closeOthers(const std::string& key) {
    auto it = openFiles.find(key);
    if (it == openFiles.end()) throw DocumentError("Cannot find test file name: " + key);
    ValuePtr keep = it->second;
    openFiles.clear();
    openFiles[key] = keep;
    currentOpen = key;
}

void DocumentManager::closeAll() {
    openFiles.clear();
    currentOpen = std::string();
}

bool DocumentManager::step(int direction) {
    if (openFiles.empty()) return false;
    auto keys = sortedKeys();
    auto it = currentOpen ? std::find(keys.begin(), keys.end(), *currentOpen) : keys.end();
    long n = static_cast<long>(keys.size());
    // An unknown current key steps from before the first entry.
    long pos = it == keys.end() ? (direction > 0 ? -1 : 0) : it - keys.begin();
    pos = ((pos + direction) % n + n) % n;
    currentOpen = keys[static_cast<std::size_t>(pos)];
    return true;
}

bool DocumentManager::select(const std::string& key) {
    if (!openFiles.count(key)) return false;
    currentOpen = key;
    return true;
}

std::vector<std::string> DocumentManager::dirtyKeys() const {
    std::vector<std::string> out;
    auto dirty = [](const ValuePtr& d) { return d && d->kind() == Kind::Map && isDirty(*d); };
    if (hasCurrent() && dirty(current())) out.push_back(*currentOpen);
    for (const auto& [k, d] : openFiles)
        if (dirty(d) && !(hasCurrent() && k == *currentOpen)) out.push_back(k);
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
