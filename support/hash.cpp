/*
 * Keeps names in an open-addressed table: a key's hash picks a slot, and collisions move on to the
 * next one, wrapping at the end. Entries are never removed singly, so a search may stop at the
 * first empty slot. Insert and search lower-case the key first, because the hash itself depends on
 * case; keys must therefore be writable. Stored strings must stay alive and unchanged while the
 * table is used.
 */
#include "support/hash.h"

#include <cstdlib>

#include "support/error.h"
#include "support/strutil.h"

int hashtable_init(hashtable* ht, int min_size) {
  ht->size = 0;
  for (int bits = 1; bits <= 12; bits++) {
    int size = 1 << bits;
    if (size >= min_size) {
      ht->bitsize = bits;
      ht->size = size;
      break;
    }
  }
  if (ht->size == 0) error_fatal("Hashtable has size of 0");
  // A power of two less one, so masking replaces the modulo. A min_size of 100 gives size 128 and
  // mask 127.
  ht->and_mask = ht->size - 1;
  // calloc's zeroes matter: a null key marks a free slot.
  ht->key =
      static_cast<const char**>(std::calloc(static_cast<size_t>(ht->size), sizeof(const char*)));
  if (!ht->key) error_fatal("Not enough memory to create a hash table of size %d", ht->size);
  ht->value = static_cast<int32_t*>(std::calloc(static_cast<size_t>(ht->size), sizeof(int32_t)));
  if (!ht->value) {
    // Released first, because a fatal escape may leave error_fatal by throwing.
    std::free(ht->key);
    ht->key = nullptr;
    error_fatal("Not enough memory to create a hash table of size %d\n", ht->size);
  }
  ht->nitems = 0;
  return 0;
}

void hashtable_free(hashtable* ht) {
  std::free(ht->key);
  std::free(ht->value);
  ht->key = nullptr;
  ht->value = nullptr;
  ht->size = 0;
  ht->nitems = 0;
}

int hashtable_hash(const char* key) {
  uint32_t h = 0;
  uint8_t i = 0;
  // i is 8 bits wide and wraps after 255. "ab" gives 97 ^ (98 << 1) = 165.
  for (const char* p = key; *p; p++, i++) {
    if (i < 32) {
      // Bytes from 0x80 up count as negative values.
      uint32_t c = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
      h ^= c << i;
    }
  }
  return static_cast<int>(h);
}

int hashtable_search(hashtable* ht, char* key) {
  if (ht->size <= 0 || !key) return -1;
  str_lower(key);
  uint32_t h = static_cast<uint32_t>(hashtable_hash(key));
  for (uint32_t i = 0; i < static_cast<uint32_t>(ht->size); i++) {
    uint32_t slot = (h + i) & static_cast<uint32_t>(ht->and_mask);
    if (!ht->key[slot]) return -1;
    if (str_icmp(ht->key[slot], key) == 0) return ht->value[slot];
  }
  return -1;
}

void hashtable_insert(hashtable* ht, char* key, int value) {
  if (!key) return;
  str_lower(key);
  uint32_t h = static_cast<uint32_t>(hashtable_hash(key));
  for (uint32_t i = 0; i < static_cast<uint32_t>(ht->size); i++) {
    uint32_t slot = (h + i) & static_cast<uint32_t>(ht->and_mask);
    if (!ht->key[slot]) {
      ht->key[slot] = key;
      ht->value[slot] = value;
      ht->nitems++;
      return;
    }
    // Tested before giving up, so a duplicate is accepted quietly even in a full table.
    if (str_icmp(ht->key[slot], key) == 0) return;
  }
  error_fatal("Out of hash slots\n");
}
