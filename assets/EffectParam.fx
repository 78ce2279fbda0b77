// The toy's one effect: painted, glossy surfaces lit by the four scene lights, a
// reflection of the lobby around them, a highlight from the eye, and alpha for the
// windows and decals, which are drawn last and blend over the body.
//
// The picture's white is the desktop's colour key, so no channel leaves here at full
// strength: a highlight never punches a hole into the car.

// Set by the frame render and the model drawing, the same in every effect of the pool.
shared float4x4 g_mWorldView;
shared float4x4 g_mWorldViewProjection;
shared float4x4 g_mViewInv;
shared float4 g_vLight = {0, 0, 0, 1};          // the eye light, in view space
shared float4 g_vLightColor = {0, 1, 1, 1};     // its colour in y, z, w
shared float4 g_avLightDirection[4];            // the device's directional lights, world space
shared float4 g_avLightDiffuse[4];

// Per material, recorded in its parameter block at load.
texture g_txScene;
cube g_txEnvMap;
float4 g_vTint = {1, 1, 1, 1};
float g_fSpecularPower = 48;
float g_fSpecular = 0.8;
float g_fReflectivity = 0.2;
float g_fEmissive = 0;
float g_fAlpha = 1;

// The scene lights are directional and the meshes finely rounded, so the diffuse light, the
// highlights (the eye's too) and the lobby's reflection are worked out per vertex, and
// folded there into one scale and one offset of the texel; per pixel stays a texture read
// and a multiply-add. Software rasterisers spend most of a frame in the pixel shader and
// interpolate every varying of every pixel, so it does as little as it can with two.
vertexshader GlossyVertex {
out vec2 vTexcoord;
out vec3 vScale;
out vec3 vOffset;
// Schlick's stand-in for pow(x, p): the same narrow highlight for a division instead of
// an exponential and a logarithm.
float Highlight(float x, float p) { return x / (p - p * x + x); }
vec3 LightHue() {
    vec3 c = max(g_vLightColor.yzw, vec3(0.0));
    float m = max(c.r, max(c.g, c.b));
    return m > 0.0 ? c / m : vec3(1.0);
}
void main() {
    vec4 viewPosition = g_mWorldView * vec4(aPosition, 1.0);
    vec3 viewNormal = (g_mWorldView * vec4(aNormal, 0.0)).xyz;
    vec3 worldPosition = (g_mViewInv * viewPosition).xyz;
    vec3 worldNormal = (g_mViewInv * vec4(viewNormal, 0.0)).xyz;
    vec3 eyeLight = (g_mViewInv * vec4(g_vLight.xyz, 1.0)).xyz;
    vTexcoord = aTexcoord;
    gl_Position = ToClip(g_mWorldViewProjection * vec4(aPosition, 1.0));

    vec3 n = normalize(worldNormal);
    vec3 toEye = normalize(g_mViewInv[3].xyz - worldPosition);
    if (dot(n, toEye) < 0.0) n = -n;
    // Soft, friendly light: a generous ambient and the scene lights half-wrapped.
    vec3 light = vec3(0.46);
    vec3 keyHighlight = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        vec3 toLight = -g_avLightDirection[i].xyz;
        float wrap = clamp((dot(n, toLight) + 0.35) / 1.35, 0.0, 1.0);
        light += 0.5 * wrap * g_avLightDiffuse[i].rgb;
        float h = max(dot(n, normalize(toLight + toEye)), 0.0);
        keyHighlight += pow(h, g_fSpecularPower) * g_avLightDiffuse[i].rgb;
    }
    // The scene lights are strongly tinted; the paint keeps more of its own colour.
    light = mix(light, vec3(dot(light, vec3(0.3, 0.5, 0.2))), 0.4);
    light = min(light, vec3(1.35));
    float facing = 1.0 - max(dot(n, toEye), 0.0);
    float fresnel = clamp(g_fReflectivity * (0.55 + 0.45 * facing * facing * facing), 0.0, 1.0);
    vec3 reflection = textureLod(g_txEnvMap, reflect(-toEye, n), 0.0).rgb;
    vec3 eyeHalf = normalize(normalize(eyeLight - worldPosition) + toEye);
    vec3 eyeHighlight = Highlight(max(dot(n, eyeHalf), 0.0), g_fSpecularPower * 2.0) * LightHue();

    // The lit albedo, mixed with the reflection (which the albedo tints), then with the
    // plain albedo by the emission, plus the highlights: all of it is texel * scale + offset.
    float emissive = clamp(g_fEmissive, 0.0, 1.0);
    vScale = g_vTint.rgb * ((light * (1.0 - fresnel) + 0.4 * fresnel * reflection) * (1.0 - emissive) + emissive);
    vOffset = 0.6 * fresnel * reflection * (1.0 - emissive) +
              g_fSpecular * (0.35 * keyHighlight + 0.45 * eyeHighlight);
}
}

pixelshader GlossyPixel {
in vec2 vTexcoord;
in vec3 vScale;
in vec3 vOffset;
const float BRIGHTEST = 0.975;
void main() {
    vec4 texel = texture(g_txScene, vTexcoord);
    oColor = vec4(min(texel.rgb * vScale + vOffset, vec3(BRIGHTEST)), clamp(texel.a * g_fAlpha, 0.0, 1.0));
}
}

technique Glossy {
    pass Paint {
        vertex = GlossyVertex;
        pixel = GlossyPixel;
        zenable = true;
        zwrite = true;
        alphablend = true;
        srcblend = srcalpha;
        destblend = invsrcalpha;
    }
}
