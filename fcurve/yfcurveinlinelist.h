// YFCurveInlineList: a list of trivially copyable items whose first N live in the owner itself,
// for the short lists every curve and channel node holds (callbacks, children); more move to the
// heap, and back in when N or fewer are left.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace ryxsdk_600
{

template <class T, std::uint32_t N> class YFCurveInlineList
{
    static_assert(std::is_trivially_copyable_v<T> && N > 0, "items are moved as bytes");

public:
    YFCurveInlineList() = default;
    ~YFCurveInlineList() { delete[] mHeap; }
    YFCurveInlineList(const YFCurveInlineList&) = delete;
    YFCurveInlineList& operator=(const YFCurveInlineList&) = delete;

    T* begin() { return mHeap ? mHeap : mInline; }
    T* end() { return begin() + mSize; }
    const T* begin() const { return mHeap ? mHeap : mInline; }
    const T* end() const { return begin() + mSize; }
    bool empty() const { return mSize == 0; }
    std::size_t size() const { return mSize; }
    std::size_t capacity() const { return mCapacity; }
    T& operator[](std::size_t i) { return begin()[i]; }
    const T& operator[](std::size_t i) const { return begin()[i]; }
    const T& back() const { return end()[-1]; }

    void reserve(std::size_t n)
    {
        if (n > mCapacity) Move(static_cast<std::uint32_t>(n));
    }
    void push_back(T item) { insert(end(), item); }
    T* insert(T* at, T item)
    {
        const std::size_t i = static_cast<std::size_t>(at - begin());
        if (mSize == mCapacity) Move(std::max<std::uint32_t>(2 * N, 2 * mCapacity));
        T* place = begin() + i;
        std::copy_backward(place, end(), end() + 1);
        *place = item;
        ++mSize;
        return place;
    }
    T* erase(T* at)
    {
        const std::size_t i = static_cast<std::size_t>(at - begin());
        std::copy(at + 1, end(), at);
        if (--mSize <= N && mHeap) Move(N);
        return begin() + i;
    }
    void clear()
    {
        mSize = 0;
        if (mHeap) Move(N);
    }

private:
    // The items into room for capacity of them: the inline room for N, else a new heap block.
    void Move(std::uint32_t capacity)
    {
        T* room = capacity == N ? mInline : new T[capacity];
        if (room != begin()) std::copy(begin(), end(), room);
        delete[] std::exchange(mHeap, room == mInline ? nullptr : room);
        mCapacity = capacity;
    }

    T mInline[N]{};
    T* mHeap = nullptr;
    std::uint32_t mSize = 0;
    std::uint32_t mCapacity = N;
};

} // namespace ryxsdk_600
