// MVE movie files: header check, chunk reading and segment dispatch.
#include "movie/mvelib.h"

#include <cstring>

#include "support/bytes.h"

namespace {

// Reads a movie chunk by chunk into one reusable buffer and hands its segments to handlers by
// opcode. Opening checks the header and already loads the first chunk; each play call then walks
// the loaded chunk and reads the next. The cursor marks the current segment, and the segment
// functions test its bounds before touching it. Reader and allocator must be registered before a
// stream is opened, or opening returns null.
mve_read_fn Mve_read_callback = nullptr;
mve_alloc_fn Mve_alloc_callback = nullptr;
mve_free_fn Mve_free_callback = nullptr;

constexpr char MVE_SIGNATURE[20] = "Ostravine MVE File\x1a";  // the 20th byte is the NUL

// A missing reader counts as a failed read, so callers need one check for both.
int mve_read(void* handle, void* destination, unsigned count) {
  if (!Mve_read_callback) return 0;
  return Mve_read_callback(handle, destination, count);
}

// Grows the chunk buffer to hold at least size bytes, keeping the current
// chunk. Returns 0 when the allocation fails (the old buffer stays).
int mve_file_grow(mve_file* file, unsigned size) {
  // Growing moves the buffer, so payload pointers taken earlier become invalid. A first request of
  // 1024 allocates 1124 bytes.
  if (size <= file->buffer_size) return 1;
  unsigned new_size = size + MVE_BUFFER_SLACK;
  auto* buffer = static_cast<unsigned char*>(mve_alloc(new_size));
  if (!buffer) return 0;
  if (file->buffer && file->chunk_length) std::memcpy(buffer, file->buffer, file->chunk_length);
  mve_free(file->buffer);
  file->buffer = buffer;
  file->buffer_size = new_size;
  return 1;
}

// Reads from the handle's current position, which must be the start of the header.
int mve_file_check_header(mve_file* file) {
  unsigned char header[MVE_HEADER_SIZE];
  if (!mve_read(file->handle, header, MVE_HEADER_SIZE)) return 0;
  if (std::memcmp(header, MVE_SIGNATURE, sizeof MVE_SIGNATURE) != 0) return 0;
  return byte_load_u16(header + 20) == 0x001a && byte_load_u16(header + 22) == 0x0100 &&
         byte_load_u16(header + 24) == 0x1133;
}

int mve_file_read_chunk(mve_file* file) {
  if (file->ended) return 0;
  unsigned char head[4];
  // A failed head read leaves the old chunk and cursor alone; after a finished walk, the next play
  // just tries the read again.
  if (!mve_read(file->handle, head, 4)) return 0;
  unsigned length = byte_load_u16(head);
  // Without room for the chunk its bytes cannot be skipped: the stream ends.
  if (!mve_file_grow(file, length)) {
    file->ended = 1;
    return 0;
  }
  // The old chunk is gone once the read starts: a short read leaves none.
  file->chunk_length = 0;
  file->cursor = 0;
  if (length && !mve_read(file->handle, file->buffer, length)) return 0;
  file->chunk_length = length;
  return 1;
}

// A segment exists when its head and its whole payload lie inside the chunk.
bool mve_file_has_segment(const mve_file* file) {
  // A segment cut off by the chunk's end counts as none, which ends the walk. With 12 bytes left,
  // a payload of up to 8 fits behind the 4-byte head.
  if (!file->buffer || file->cursor >= file->chunk_length) return false;
  unsigned left = file->chunk_length - file->cursor;
  if (left < 4) return false;
  return byte_load_u16(file->buffer + file->cursor) <= left - 4;
}

}  // namespace

void mve_set_reader(mve_read_fn read) { Mve_read_callback = read; }

// Memory is freed through whichever function is registered at that time, so change the pair only
// while nothing is allocated.
void mve_set_allocator(mve_alloc_fn alloc, mve_free_fn free) {
  Mve_alloc_callback = alloc;
  Mve_free_callback = free;
}

void* mve_alloc(unsigned size) { return Mve_alloc_callback ? Mve_alloc_callback(size) : nullptr; }

void mve_free(void* memory) {
  // Null is accepted, which the first buffer growth and the release of empty audio slots rely on.
  if (memory && Mve_free_callback) Mve_free_callback(memory);
}

int mve_file_segment_opcode(const mve_file* file) {
  return mve_file_has_segment(file) ? file->buffer[file->cursor + 2] : 255;
}

int mve_file_segment_version(const mve_file* file) {
  return mve_file_has_segment(file) ? file->buffer[file->cursor + 3] : 255;
}

int mve_file_segment_length(const mve_file* file) {
  return mve_file_has_segment(file) ? int(byte_load_u16(file->buffer + file->cursor)) : -1;
}

unsigned char* mve_file_segment_payload(const mve_file* file) {
  return mve_file_has_segment(file) ? file->buffer + file->cursor + 4 : nullptr;
}

void mve_file_segment_next(mve_file* file) {
  if (mve_file_has_segment(file)) file->cursor += byte_load_u16(file->buffer + file->cursor) + 4;
}

mve_file* mve_file_open(void* handle) {
  if (!handle) return nullptr;
  auto* file = static_cast<mve_file*>(mve_alloc(sizeof(mve_file)));
  if (!file) return nullptr;
  std::memset(file, 0, sizeof *file);
  file->handle = handle;
  if (!mve_file_grow(file, MVE_MIN_BUFFER) || !mve_file_check_header(file)) {
    // Frees the buffer and the struct; the handle stays with the caller.
    mve_file_close(file);
    return nullptr;
  }
  // A failed first read leaves an empty chunk; the first play goes on reading.
  mve_file_read_chunk(file);
  return file;
}

void mve_file_close(mve_file* file) {
  if (!file) return;
  mve_free(file->buffer);
  mve_free(file);
}

mve_stream* mve_stream_open(void* handle) {
  auto* stream = static_cast<mve_stream*>(mve_alloc(sizeof(mve_stream)));
  if (!stream) return nullptr;
  // Leaves the context and all handlers null. Set them before the first play call, which
  // dispatches the chunk loaded here.
  std::memset(stream, 0, sizeof *stream);
  stream->file = mve_file_open(handle);
  if (!stream->file) {
    mve_free(stream);
    return nullptr;
  }
  return stream;
}

void mve_stream_set_handler(mve_stream* stream, int opcode, mve_op_handler handler) {
  if (opcode >= 0 && opcode < MVE_HANDLER_SLOTS) stream->handlers[opcode] = handler;
}

int mve_stream_play_chunk(mve_stream* stream) {
  mve_file* file = stream->file;
  for (int opcode = mve_file_segment_opcode(file); opcode != 255;
       opcode = mve_file_segment_opcode(file)) {
    // Opcodes without a handler are skipped.
    if (opcode < MVE_HANDLER_SLOTS && stream->handlers[opcode]) {
      if (!stream->handlers[opcode](static_cast<unsigned char>(opcode),
                                    static_cast<unsigned char>(mve_file_segment_version(file)),
                                    mve_file_segment_payload(file), mve_file_segment_length(file),
                                    stream->context))
        return 0;
    }
    mve_file_segment_next(file);
  }
  return mve_file_read_chunk(file);
}

int mve_stream_rewind(mve_stream* stream) {
  mve_file* file = stream->file;
  file->chunk_length = 0;
  file->cursor = 0;
  // Lets a stream that had ended go on. The caller must first move the handle back to the header.
  file->ended = 0;
  if (!mve_file_grow(file, MVE_MIN_BUFFER) || !mve_file_check_header(file)) {
    file->ended = 1;
    return 0;
  }
  // The result is ignored: success means only that the header was accepted, and a failed read
  // shows up in the next play call.
  mve_file_read_chunk(file);
  return 1;
}

void mve_stream_close(mve_stream* stream) {
  if (!stream) return;
  mve_file_close(stream->file);
  std::memset(stream->handlers, 0, sizeof stream->handlers);
  mve_free(stream);
}
