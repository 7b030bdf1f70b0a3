#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace modules {

// A list that keeps its first N items inside the object and moves them into a vector
// only when it grows beyond them or when a caller asks for the vector (AsVector). A
// page holds tens of thousands of elements of a few points and attributes each; kept
// inline, an element costs one allocation instead of three or more. Once in the
// vector, the items stay there, so the vector handed out follows later changes.
template <class T, size_t N>
class TSmallList
{
public:
    size_t size() const { return FInVector ? FVector.size() : FCount; }
    bool empty() const { return size() == 0; }
    const T* data() const { return FInVector ? FVector.data() : FInline; }
    T* data() { return FInVector ? FVector.data() : FInline; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size(); }
    T* begin() { return data(); }
    T* end() { return data() + size(); }
    const T& operator[](size_t i) const { return data()[i]; }

    void push_back(const T& v)
    {
        if (!FInVector && FCount < N)
            FInline[FCount++] = v;
        else
            PushToVector(v);
    }
    // Room for Count items in all.
    void reserve(size_t Count)
    {
        if (FInVector || Count > N)
            MoveToVector(Count);
    }
    // The items as a vector; the items move there for good.
    const std::vector<T>& AsVector() const
    {
        if (!FInVector)
            MoveToVector(FCount);
        return FVector;
    }

private:
    void PushToVector(const T& v)
    {
        if (!FInVector)
            MoveToVector(2 * N);
        FVector.push_back(v);
    }
    void MoveToVector(size_t Capacity) const
    {
        if (!FInVector) {
            const size_t count = FCount < N ? FCount : N; // bounded for the compiler's sake
            FVector.reserve(Capacity > count ? Capacity : count);
            FVector.assign(FInline, FInline + count);
            FInVector = true;
        } else {
            FVector.reserve(Capacity);
        }
    }

    T FInline[N] = {};
    uint32_t FCount = 0;
    mutable bool FInVector = false;
    mutable std::vector<T> FVector;
};

} // namespace modules
