#pragma once

#include <deque>
#include <functional>
#include <list>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zo {

// Ordering, hashing and equality hooks: handle types of the libraries specialise these so that
// ordered and hashed containers of handles never depend on addresses.
template <class T> struct less : std::less<T> {};
template <class T> struct hash : std::hash<T> {};
template <class T> struct equal_to : std::equal_to<T> {};

template <class T, class A = std::allocator<T>> using vector = std::vector<T, A>;
template <class T, class A = std::allocator<T>> using list = std::list<T, A>;
template <class T, class A = std::allocator<T>> using deque = std::deque<T, A>;
template <class T, class C = zo::less<T>> using set = std::set<T, C>;
template <class T, class C = zo::less<T>> using multiset = std::multiset<T, C>;
template <class K, class V, class C = zo::less<K>> using map = std::map<K, V, C>;
// Equal keys stay in insertion order.
template <class K, class V, class C = zo::less<K>> using multimap = std::multimap<K, V, C>;
template <class T, class H = zo::hash<T>, class E = zo::equal_to<T>>
using unordered_set = std::unordered_set<T, H, E>;
template <class K, class V, class H = zo::hash<K>, class E = zo::equal_to<K>>
using unordered_map = std::unordered_map<K, V, H, E>;

} // namespace zo
