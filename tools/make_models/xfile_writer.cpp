/*
 * Turns a tree of frames into the text form of a .x file. XFileText starts one Writer with the
 * file header and hands it the root; each frame then writes its matrix, its mesh if it has one and
 * its children, going down the tree before closing its brace. The text gathers in one string
 * through Line, and the depth passed along only sets the indentation. WriteXFile builds that whole
 * string first and then streams it to disk.
 */
#include "xfile_writer.h"

#include <cmath>
#include <cstdio>
#include <fstream>

namespace make_models {

namespace {

class Writer {
public:
    std::string text;
    // Counts across the whole tree, as one Writer serves one file, so the meshes of unnamed frames
    // become PART_1_MESH, PART_2_MESH and so on without clashing with each other.
    int unnamedMeshes = 0;

    void Line(int depth, const std::string& s) {
        text.append(static_cast<std::size_t>(depth), ' ');
        text += s;
        text += '\n';
    }

    // Fixed-point text with `decimals` places, trailing zeros dropped but always with
    // a decimal point: some readers take "1,0" in a list for the number 1.0.
    static std::string Num(float v, int decimals = 5) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
        std::string text = buf;
        while (text.back() == '0') text.pop_back();
        // The zeros stop at the point, which relies on at least one decimal place: 2.00000 is cut
        // to "2." and becomes 2.0, while 1.50000 is already 1.5.
        if (text.back() == '.') text += '0';
        // A tiny negative such as -0.000001 prints as -0.00000 and would otherwise leave a signed
        // zero in the file.
        if (text == "-0.0") text = "0.0";
        return text;
    }

    void Frame(const make_models::Frame& frame, const make_models::Frame* parent, int d) {
        Line(d, frame.name.empty() ? "Frame {" : "Frame " + frame.name + " {");
        const Matrix m = LocalMatrix(frame, parent);
        Line(d + 1, "FrameTransformMatrix {");
        std::string row;
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                row += Num(m.m[r][c], 7);
                // Commas part the sixteen numbers; after the last, one semicolon closes the array
                // and the other the matrix that holds it.
                row += (r == 3 && c == 3) ? ";;" : ",";
            }
        }
        Line(d + 2, row);
        Line(d + 1, "}");
        if (!frame.mesh.Empty()) MeshData(LocalMesh(frame), frame.name, d + 1);
        for (const auto& child : frame.children) Frame(*child, &frame, d + 1);
        Line(d, "}");
    }

    void MeshData(const Mesh& mesh, const std::string& frameName, int d) {
        const std::size_t nv = mesh.vertices.size(), nf = mesh.faces.size();
        const std::string base = frameName.empty() ? "PART_" + std::to_string(++unnamedMeshes) : frameName;
        Line(d, "Mesh " + base + "_MESH {");
        Line(d + 1, std::to_string(nv) + ";");
        for (std::size_t i = 0; i < nv; ++i) {
            const Vector3& p = mesh.vertices[i].position;
            // Each vector ends in its own semicolon, then a comma leads to the next or a second
            // semicolon ends the list, so the last vertex reads like 1.0;2.0;3.0;;
            Line(d + 1, Num(p.x) + ";" + Num(p.y) + ";" + Num(p.z) + ";" + (i + 1 < nv ? "," : ";"));
        }
        Faces(mesh, d + 1);
        Line(d + 1, "MeshNormals {");
        Line(d + 2, std::to_string(nv) + ";");
        for (std::size_t i = 0; i < nv; ++i) {
            const Vector3& n = mesh.vertices[i].normal;
            Line(d + 2, Num(n.x, 4) + ";" + Num(n.y, 4) + ";" + Num(n.z, 4) + ";" + (i + 1 < nv ? "," : ";"));
        }
        // Normals carry a face list of their own in this format. There is one normal per vertex
        // here, so the same indices serve again.
        Faces(mesh, d + 2);
        Line(d + 1, "}");
        Line(d + 1, "MeshTextureCoords {");
        Line(d + 2, std::to_string(nv) + ";");
        for (std::size_t i = 0; i < nv; ++i) {
            const Vector2& t = mesh.vertices[i].uv;
            Line(d + 2, Num(t.x, 4) + ";" + Num(t.y, 4) + ";" + (i + 1 < nv ? "," : ";"));
        }
        Line(d + 1, "}");
        Line(d + 1, "MeshMaterialList {");
        Line(d + 2, std::to_string(mesh.materials.size()) + ";");
        Line(d + 2, std::to_string(nf) + ";");
        // One material index per face, counted in the order in which the materials follow below;
        // faceMaterials must therefore have as many entries as there are faces.
        for (std::size_t f = 0; f < nf; ++f) {
            Line(d + 2, std::to_string(mesh.faceMaterials[f]) + (f + 1 < nf ? "," : ";"));
        }
        for (const Material& m : mesh.materials) MaterialData(m, d + 2);
        Line(d + 1, "}");
        Line(d, "}");
    }

    void Faces(const Mesh& mesh, int d) {
        const std::size_t nf = mesh.faces.size();
        Line(d, std::to_string(nf) + ";");
        for (std::size_t f = 0; f < nf; ++f) {
            const auto& t = mesh.faces[f];
            Line(d, "3;" + std::to_string(t[0]) + "," + std::to_string(t[1]) + "," + std::to_string(t[2]) + ";" +
                        (f + 1 < nf ? "," : ";"));
        }
    }

    void MaterialData(const Material& m, int d) {
        Line(d, "Material " + m.name + " {");
        Line(d + 1, Num(m.diffuse.x) + ";" + Num(m.diffuse.y) + ";" + Num(m.diffuse.z) + ";" + Num(m.diffuse.w) + ";;");
        Line(d + 1, Num(m.power) + ";");
        Line(d + 1, Num(m.specular.x) + ";" + Num(m.specular.y) + ";" + Num(m.specular.z) + ";;");
        Line(d + 1, Num(m.emissive.x) + ";" + Num(m.emissive.y) + ";" + Num(m.emissive.z) + ";;");
        if (!m.texture.empty()) {
            Line(d + 1, "TextureFilename {");
            Line(d + 2, "\"" + m.texture + "\";");
            Line(d + 1, "}");
        }
        if (!m.defaults.empty()) {
            Line(d + 1, "EffectInstance {");
            Line(d + 2, "\"EffectParam.fx\";");
            for (const EffectDefault& e : m.defaults) Default(e, d + 2);
            Line(d + 1, "}");
        }
        Line(d, "}");
    }

    void Default(const EffectDefault& e, int d) {
        switch (e.kind) {
        case EffectDefault::FLOATS: {
            Line(d, "EffectParamFloats {");
            Line(d + 1, "\"" + e.name + "\";");
            Line(d + 1, std::to_string(e.floats.size()) + ";");
            std::string values;
            for (std::size_t i = 0; i < e.floats.size(); ++i) {
                values += Num(e.floats[i]) + (i + 1 < e.floats.size() ? "," : ";");
            }
            Line(d + 1, values);
            break;
        }
        case EffectDefault::DWORD:
            Line(d, "EffectParamDWord {");
            Line(d + 1, "\"" + e.name + "\";");
            Line(d + 1, std::to_string(e.dword) + ";");
            break;
        case EffectDefault::STRING:
            Line(d, "EffectParamString {");
            Line(d + 1, "\"" + e.name + "\";");
            Line(d + 1, "\"" + e.text + "\";");
            break;
        }
        Line(d, "}");
    }
};

}  // namespace

std::string XFileText(const Frame& root) {
    Writer w;
    w.text = "xof 0303txt 0032\n\n";
    w.Frame(root, nullptr, 0);
    return w.text;
}

bool WriteXFile(const std::filesystem::path& path, const Frame& root) {
    // Binary mode keeps each line feed from turning into a carriage return and line feed on
    // Windows.
    std::ofstream out(path, std::ios::binary);
    out << XFileText(root);
    // A failed open also comes out as false here, since the stream then ignores the text put into
    // it.
    return static_cast<bool>(out);
}

}  // namespace make_models
