// Keyed collections of the language: insertion order is kept and keys compare
// without regard to letter case, character width or kana type, so that an event
// name built with plain digits (ボタン1をクリック) finds a procedure written with
// full-width ones (ボタン１をクリック).
#pragma once

#include <QHash>
#include <QString>
#include <utility>
#include <vector>

namespace vel {

// Folds a key to its comparison form: full-width ASCII to ASCII, the
// ideographic space to a blank, letters to lower case, hiragana to katakana and
// half-width katakana (with its voiced marks) to full-width katakana.
QString foldKey(const QString& key);

template <class T>
class KeyMap {
  public:
    struct Entry {
        QString name;
        T value;
        bool alive = true;
    };

    // Returns the value stored under the key, or nullptr.
    T* find(const QString& key) {
        auto it = index_.constFind(foldKey(key));
        return it == index_.constEnd() ? nullptr : &entries_[*it].value;
    }
    const T* find(const QString& key) const {
        auto it = index_.constFind(foldKey(key));
        return it == index_.constEnd() ? nullptr : &entries_[*it].value;
    }
    bool contains(const QString& key) const { return index_.contains(foldKey(key)); }

    // Adds an entry; a key already present keeps its first entry (returns false).
    bool add(const QString& key, T value) {
        QString folded = foldKey(key);
        if (index_.contains(folded)) return false;
        index_.insert(folded, static_cast<int>(entries_.size()));
        entries_.push_back(Entry{key, std::move(value), true});
        return true;
    }

    // Stores under the key, replacing an existing value in place.
    T& set(const QString& key, T value) {
        QString folded = foldKey(key);
        auto it = index_.constFind(folded);
        if (it != index_.constEnd()) {
            entries_[*it].value = std::move(value);
            return entries_[*it].value;
        }
        index_.insert(folded, static_cast<int>(entries_.size()));
        entries_.push_back(Entry{key, std::move(value), true});
        return entries_.back().value;
    }

    bool remove(const QString& key) {
        auto it = index_.find(foldKey(key));
        if (it == index_.end()) return false;
        entries_[*it].alive = false;
        entries_[*it].value = T();
        index_.erase(it);
        if (++dead_ > 32 && dead_ * 2 > static_cast<int>(entries_.size())) compact();
        return true;
    }

    void reserve(int n) {
        entries_.reserve(static_cast<std::size_t>(n));
        index_.reserve(n);
    }

    void clear() {
        entries_.clear();
        index_.clear();
        dead_ = 0;
    }
    int size() const { return static_cast<int>(index_.size()); }
    bool isEmpty() const { return index_.isEmpty(); }

    // Visits live entries in insertion order.
    template <class F>
    void forEach(F&& f) const {
        for (const Entry& e : entries_)
            if (e.alive) f(e.name, e.value);
    }

    // Entries in insertion order; dead ones carry alive == false.
    const std::vector<Entry>& entries() const { return entries_; }
    std::vector<Entry>& entries() { return entries_; }

  private:
    void compact() {
        std::vector<Entry> kept;
        kept.reserve(entries_.size() - dead_);
        index_.clear();
        for (Entry& e : entries_) {
            if (!e.alive) continue;
            index_.insert(foldKey(e.name), static_cast<int>(kept.size()));
            kept.push_back(std::move(e));
        }
        entries_ = std::move(kept);
        dead_ = 0;
    }

    std::vector<Entry> entries_;
    QHash<QString, int> index_;
    int dead_ = 0;
};

}  // namespace vel
