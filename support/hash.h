#pragma once
// A case-insensitive hash table from names to integers. Keys are not
// copied: the table points at the caller's strings.
#include <cstdint>

struct hashtable {
  int32_t bitsize;
  int32_t and_mask;
  int32_t size;  // a power of two, 2..4096
  int32_t nitems;
  const char** key;
  int32_t* value;
};

// The smallest size of 2..4096 that holds min_size; above 4096 is fatal.
int hashtable_init(hashtable* ht, int min_size);
void hashtable_free(hashtable* ht);
// XOR of each byte (signed) shifted left by its position, for positions
// 0..31 of each run of 256.
int hashtable_hash(const char* key);
// The key is lower-cased in place. -1 when absent.
int hashtable_search(hashtable* ht, char* key);
// The key is lower-cased in place; an equal key already present keeps its
// value. A full table is fatal.
void hashtable_insert(hashtable* ht, char* key, int value);
