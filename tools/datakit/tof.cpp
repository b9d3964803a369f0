// Polygon-model files ".tof", version 8: "TSPO", an i16 version, then
// chunks of a 4-byte id, an i32 length and that many bytes:
//   OHDR  i32 submodel count, fix radius, vector minimum, vector maximum
//   SOBJ  (one per submodel) i16 number, i16 parent (-1 for the root),
//         vector plane normal, vector plane point, vector offset,
//         fix radius, i32 offset of its stream in the byte code
//   GUNS  i32 gun count; per gun i16 gun number, i16 submodel, vector
//         point, vector direction (the direction only from version 7 on)
//   TXTR  i16 count, then the texture names, each NUL-terminated
//   IDTA  the byte code
// From version 8 on a chunk's length may exceed what its fields take (the
// kit pads every chunk to 4 bytes); a reader moves on by the length.
#include "kit.h"
#include "models.h"

namespace kit {

namespace {

void chunk(Bytes& out, const char* id, const Bytes& body) {
  Bytes padded = body;
  while (padded.size() % 4 != 0) padded.u8(0);
  out.bytes(id, 4);
  out.i32(static_cast<int32_t>(padded.size()));
  out.append(padded);
}

std::vector<uint8_t> model_file(const BuiltModel& m) {
  Bytes f;
  f.bytes("TSPO", 4);
  f.i16(8);

  Bytes ohdr;
  ohdr.i32(m.submodels);
  ohdr.fix(m.radius);
  ohdr.vec(m.min.x, m.min.y, m.min.z);
  ohdr.vec(m.max.x, m.max.y, m.max.z);
  chunk(f, "OHDR", ohdr);

  for (int i = 0; i < m.submodels; i++) {
    const BuiltSub& s = m.subs[static_cast<size_t>(i)];
    Bytes sobj;
    sobj.i16(i);
    sobj.i16(s.parent);
    sobj.vec(s.normal.x, s.normal.y, s.normal.z);
    sobj.vec(s.point.x, s.point.y, s.point.z);
    sobj.vec(s.offset.x, s.offset.y, s.offset.z);
    sobj.fix(s.radius);
    sobj.i32(s.code_offset);
    chunk(f, "SOBJ", sobj);
  }

  if (!m.gun_points.empty()) {
    Bytes guns;
    guns.i32(static_cast<int32_t>(m.gun_points.size()));
    for (size_t g = 0; g < m.gun_points.size(); g++) {
      const V3& p = m.gun_points[g];
      guns.i16(static_cast<int>(g));
      guns.i16(m.gun_submodels[g]);
      guns.vec(p.x, p.y, p.z);
      guns.vec(0, 0, 1);
    }
    chunk(f, "GUNS", guns);
  }

  Bytes txtr;
  txtr.i16(static_cast<int>(m.textures.size()));
  for (const std::string& t : m.textures) {
    txtr.bytes(t.data(), t.size());
    txtr.u8(0);
  }
  chunk(f, "TXTR", txtr);

  Bytes idta;
  idta.bytes(m.code.b.data(), m.code.size());
  chunk(f, "IDTA", idta);
  return f.b;
}

}  // namespace

bool write_model_files(const std::string& dir) {
  for (const BuiltModel& m : file_models())
    if (!write_file(dir, m.name, model_file(m))) return false;
  return true;
}

}  // namespace kit
