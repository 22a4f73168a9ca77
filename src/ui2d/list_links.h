// The doubly linked lists of the 2D layer's records (entries, textures,
// packs, banks, sprites...): every record type has `previous` and `next`,
// and its list a first and a last pointer.
#pragma once

template <typename T>
void link_last(T*& first, T*& last, T* node) {
  node->next = nullptr;
  node->previous = last;
  if (last) last->next = node;
  else first = node;
  last = node;
}

template <typename T>
void unlink_node(T*& first, T*& last, T* node) {
  if (node->previous) node->previous->next = node->next;
  else if (first == node) first = node->next;
  if (node->next) node->next->previous = node->previous;
  else if (last == node) last = node->previous;
  node->previous = node->next = nullptr;
}
