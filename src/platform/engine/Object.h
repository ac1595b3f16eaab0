/*
 * Tracks object lifetime through a small shared flag. Each Object makes its own LifeToken and
 * clears it on destruction; a Ref holds the raw pointer with a share of the token and checks the
 * flag before giving the pointer out. A Ref keeps the token alive, not the object, so it is no
 * form of ownership.
 */
#pragma once
// Liveness for everything the runtime owns. A Ref<T> never dangles: once the
// object is gone (destroyed, or its scene unloaded) the Ref reads as null.
#include <cassert>
#include <memory>
#include <type_traits>

namespace engine {

struct LifeToken {
    bool alive = true;
};

class Object {
public:
    Object() : token_(std::make_shared<LifeToken>()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { token_->alive = false; }

    const std::shared_ptr<LifeToken>& lifeToken() const { return token_; }

private:
    std::shared_ptr<LifeToken> token_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        // The token is fetched from the object itself, so p must be null or point to a live
        // object.
        if (p) token_ = p->lifeToken();
    }
    // Goes through get(), so converting a dead Ref gives an empty one.
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& o) : Ref(o.get()) {}

    T* get() const { return (token_ && token_->alive) ? ptr_ : nullptr; }
    T* operator->() const {
        T* p = get();
        assert(p && "dereferencing a dead or empty Ref");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    // Compares what get() returns, so a dead Ref equals an empty one.
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }
    void reset() {
        ptr_ = nullptr;
        token_.reset();
    }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> token_;
};

}  // namespace engine
