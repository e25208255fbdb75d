// Blocks over an image's pixels: one lock per image, ended when the image is
// released or its buffer replaced.
#include "memblocks/memblocks_private.h"

#include "errors/errors.h"
#include "screen/screen.h"

// The image's own lock when it is still the one the image recorded.
static MemLock *image_lock(const ImageSurface *image) {
  MemLock *lock = static_cast<MemLock *>(image->mem_lock);
  if (!image->mem_lock_id || !lock || !mem_lock_is_record(lock) || lock->lock_id != image->mem_lock_id) return nullptr;
  return lock;
}

MemBlock mem_of_image(int32_t image, bool given) {
  const MemBlock failed{0, 0, MEM_FREED_ID, mem_lock_current_block(), 0, 0, -1};
  if (err_pending()) return failed;
  int32_t index = given ? scr_resolve_image(image) : dest_image_index;
  ImageSurface *surface = index ? scr_image_at(index) : nullptr;
  if (!surface || !surface->is_valid) return failed;
  // A record restored from a CHAIN file carries an identity without its lock: a new one.
  MemLock *lock = image_lock(surface);
  if (!lock) {
    lock = mem_lock_take();
    lock->lock_kind = MEM_LOCK_IMAGE;
    surface->mem_lock = lock;
    surface->mem_lock_id = lock->lock_id;
  }
  int32_t bpp = surface->bytes_per_pixel;
  int64_t size = surface->pixels ? int64_t(bpp) * surface->width * surface->height : 0;
  return MemBlock{reinterpret_cast<uintptr_t>(surface->pixels), size, lock->lock_id, lock, bpp + MEM_TYPE_IMAGE, bpp, -index};
}

void mem_image_unlock(ImageSurface *image) {
  if (MemLock *lock = image_lock(image)) mem_lock_release(lock);
  image->mem_lock = nullptr;
  image->mem_lock_id = 0;
}
